/*
 * Checks the loop length chosen when recording stops. It ends at the last note or pedal event, or
 * at the stop if there is none. If something is still held, the later of the two counts, and the
 * result is never below 0.01 seconds.
 */
#include "loops/LoopTrimmer.h"

#include "LoopTestSupport.h"

#include <gtest/gtest.h>

namespace zemtrio {

using namespace LoopTestSupport;

TEST(LoopTrimmer, CutsTrailingSilenceUnlessSomethingIsHeld) {
  const std::vector<TimedMIDIEvent> note = {noteOn(1.0, 60), noteOff(3.2, 60)};
  const std::vector<TimedMIDIEvent> bendsOnly = {event(0.5, 0xE0, 0, 64), event(4.0, 0xE0, 0, 70)};
  const std::vector<TimedMIDIEvent> tiny = {noteOn(0.004, 60), noteOff(0.004, 60)};
  // Any velocity counts, and the pedal counts; other controllers and pressure do not.
  const std::vector<TimedMIDIEvent> mixed = {noteOff(0.5, 60),     event(4.5, 0x90, 62, 0), event(4.6, 0xB0, 1, 3),
                                             event(4.7, 0xD0, 40), event(0.2, 0xB3, 64, 0), event(4.8, 0xC0, 1)};
  const std::vector<TimedMIDIEvent> pedalLast = {noteOn(0.1, 60), noteOff(0.2, 60), event(2.5, 0xB0, 64, 0)};
  struct Case {
    const char* what;
    // A reference can take the empty lists in the table because a temporary bound in braces lives
    // as long as the array.
    const std::vector<TimedMIDIEvent>& events;
    double stop;
    bool held;
    double expected;
  };
  const Case cases[] = {
      {"released note", note, 5.0, false, 3.2},
      {"key still down", note, 5.0, true, 5.0},
      {"activity after the stop", note, 3.0, true, 3.2},
      {"only pitch bends", bendsOnly, 5.0, false, 5.0},
      {"nothing at all", {}, 2.0, false, 2.0},
      {"shortest loop", tiny, 1.0, false, 0.01},
      {"stop near zero", {}, 0.0, false, 0.01},
      {"zero-velocity note-on counts", mixed, 6.0, false, 4.5},
      {"sustain pedal counts", pedalLast, 4.0, false, 2.5},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(LoopTrimmer::trailingSilenceTrimmedDuration(c.events, c.stop, c.held), c.expected) << c.what;
}

TEST(LoopTrimmer, EventsInAnyOrder) {
  // The latest event comes first here, so taking the last element's time would give 0 instead of
  // 3.2.
  const std::vector<TimedMIDIEvent> events = {noteOff(3.2, 60), noteOn(1.0, 60), noteOn(0.0, 62)};
  EXPECT_DOUBLE_EQ(LoopTrimmer::trailingSilenceTrimmedDuration(events, 9, false), 3.2);
}

} // namespace zemtrio
