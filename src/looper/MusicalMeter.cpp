/*
 * Maps each meter to its text, click count and length in quarter notes, and finds a meter back
 * from its exact text.
 */
#include "looper/MusicalMeter.h"

namespace zemtrio {

std::string_view toString(MusicalMeter meter) {
  switch (meter) {
  case MusicalMeter::threeFour:
    return "3/4";
  case MusicalMeter::fourFour:
    return "4/4";
  case MusicalMeter::sixEight:
    return "6/8";
  }
  return "4/4";
}

std::optional<MusicalMeter> musicalMeterFromString(std::string_view text) {
  for (MusicalMeter meter : allMusicalMeters)
    if (toString(meter) == text) return meter;
  return std::nullopt;
}

int beatsPerBar(MusicalMeter meter) {
  switch (meter) {
  case MusicalMeter::threeFour:
    return 3;
  case MusicalMeter::fourFour:
    return 4;
  case MusicalMeter::sixEight:
    return 6;
  }
  return 4;
}

// A 6/8 bar has six eighth-note clicks but lasts three quarter notes, the same as 3/4.
double quarterNotesPerBar(MusicalMeter meter) { return meter == MusicalMeter::fourFour ? 4 : 3; }

} // namespace zemtrio
