/*
 * Turns the accidental setting into its stored text and its display label, and back from the
 * stored text by comparing it with what toString gives for each case, so both directions share one
 * spelling.
 */
#include "store/AccidentalPreference.h"

namespace zemtrio {

std::string_view toString(AccidentalPreference value) {
  switch (value) {
  case AccidentalPreference::automatic:
    return "automatic";
  case AccidentalPreference::sharp:
    return "sharp";
  case AccidentalPreference::flat:
    return "flat";
  }
  // Reached only by a value outside the enumeration, which reads as automatic.
  return "automatic";
}

std::optional<AccidentalPreference> accidentalPreferenceFromString(std::string_view text) {
  for (AccidentalPreference value : allAccidentalPreferences)
    if (toString(value) == text) return value;
  return std::nullopt;
}

std::string_view label(AccidentalPreference value) {
  switch (value) {
  case AccidentalPreference::automatic:
    return "Automatic";
  case AccidentalPreference::sharp:
    return "Sharps";
  case AccidentalPreference::flat:
    return "Flats";
  }
  return "Automatic";
}

} // namespace zemtrio
