/*
 * Maps instruments to raw texts and back; the search compares against toString(), so matching is
 * exact and case-sensitive.
 */
#include "progression/Instrument.h"

namespace zemtrio {

std::string_view toString(Instrument value) {
  switch (value) {
  case Instrument::piano:
    return "piano";
  case Instrument::ukulele:
    return "ukulele";
  }
  // Reached only by a value outside the enumeration.
  return "piano";
}

std::optional<Instrument> instrumentFromString(std::string_view text) {
  for (Instrument value : allInstruments)
    if (toString(value) == text) return value;
  return std::nullopt;
}

} // namespace zemtrio
