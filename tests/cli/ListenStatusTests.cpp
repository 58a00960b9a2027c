/*
 * Presses and releases notes on a ListenEngine and compares its status line with the expected
 * text. Each case gets its own clock, executor and engine, so no held note or chord carries over
 * to the next.
 */
#include "ListenStatus.h"

#include "platform/runtime/ManualExecutor.h"
#include "platform/runtime/VirtualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemtrio {

// The status line of `listen`: the candidate as a musician says it, two spaces, the held notes spelled in the key.
TEST(ListenStatus, TheLineNamesTheChordThenTheHeldNotes) {
  struct Case {
    std::vector<int> pressed;
    std::vector<int> released;
    std::string keyTonic;
    std::string line;
  };
  // Two held notes alone give no chord name, but a name once found outlasts its notes: with 67 let
  // go the line still says C major, and with no note held only the name is left.
  const std::vector<Case> cases = {
      {{}, {}, "C", ""},
      {{60, 64, 67}, {}, "C", "C major  C4 E4 G4"},
      {{57, 60, 64}, {}, "C", "A minor  A3 C4 E4"},
      {{55, 59, 62, 65}, {}, "C", "G7  G3 B3 D4 F4"},
      {{64, 67, 72}, {}, "C", "C/E  E4 G4 C5"},
      {{61, 65, 68}, {}, "Ab", "Db major  Db4 F4 Ab4"},
      {{60, 64}, {}, "C", "C4 E4"},
      {{60, 64, 67}, {67}, "C", "C major  C4 E4"},
      {{60, 64, 67}, {60, 64, 67}, "C", "C major"},
  };
  for (const Case& c : cases) {
    VirtualClock clock(100);
    ManualExecutor main(clock);
    ListenEngine listener(3, main, clock);
    listener.keyTonic = c.keyTonic;
    for (int note : c.pressed) listener.noteOn({clock.nowHostTime(), 0x90, static_cast<std::uint8_t>(note), 100});
    for (int note : c.released) listener.noteOff({clock.nowHostTime(), 0x80, static_cast<std::uint8_t>(note), 0});
    EXPECT_EQ(ListenStatus::line(listener), c.line) << c.line;
  }
}

} // namespace zemtrio
