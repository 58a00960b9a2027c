/*
 * Gives a meter's length in clicks and in quarter notes.
 */
#include "loops/MusicalMeter.h"

namespace zemtrio {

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

// Six eighths last three quarter notes, the same as 3/4.
double quarterNotesPerBar(MusicalMeter meter) { return meter == MusicalMeter::fourFour ? 4 : 3; }

} // namespace zemtrio
