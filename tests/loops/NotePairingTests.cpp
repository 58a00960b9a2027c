/*
 * Checks how note-ons and note-offs are joined into pairs of positions in the event list. Pairs
 * are written as text by described(), so one string covers both the pairing and the order of the
 * result.
 */
#include "loops/NotePairing.h"

#include "LoopTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemtrio {
namespace {

using namespace LoopTestSupport;

// Each pair as "on-off" positions, "on-" for a note still held.
std::string described(const std::vector<NotePair>& pairs) {
  std::string text;
  for (const NotePair& pair : pairs) {
    if (!text.empty()) text += ' ';
    text += std::to_string(pair.on) + '-' + (pair.off ? std::to_string(*pair.off) : "");
  }
  return text;
}

TEST(NotePairing, NoteOffsEndTheOldestOpenNoteOfTheirChannelAndKey) {
  struct Case {
    const char* what;
    std::vector<TimedMIDIEvent> events;
    const char* pairs;
  };
  // The numbers in the expected text are list positions, not times or keys. In the case of held
  // notes, position 1 (key 60) comes before position 0 (key 64).
  const std::vector<Case> cases = {
      {"one note", {noteOn(0, 60), noteOff(1, 60)}, "0-1"},
      {"repeated key: first in, first out", {noteOn(0, 60), noteOn(1, 60), noteOff(2, 60), noteOff(3, 60)},
       "0-2 1-3"},
      {"a velocity-0 note-on ends a note", {noteOn(0, 60), event(1, 0x90, 60, 0)}, "0-1"},
      {"another key does not end it", {noteOn(0, 60), noteOff(1, 61)}, "0-"},
      {"another channel does not end it", {noteOn(0, 60), event(1, 0x81, 60)}, "0-"},
      {"a note-off with nothing open is left out", {noteOff(0, 60), noteOn(1, 60), noteOff(2, 60)}, "1-2"},
      {"held notes come last, by key", {noteOn(0, 64), noteOn(1, 60), noteOn(2, 62), noteOff(3, 62)}, "2-3 1- 0-"},
      {"other messages are passed over", {noteOn(0, 60), event(0.5, 0xB0, 64, 127), noteOff(1, 60)}, "0-2"},
  };
  for (const Case& c : cases) EXPECT_EQ(described(NotePairing::pairs(c.events)), c.pairs) << c.what;
}

TEST(NotePairing, FollowsTheGivenOrderNotTheList) {
  const std::vector<TimedMIDIEvent> events = {noteOff(2, 60), noteOn(1, 60), noteOff(3, 60), noteOn(0, 60)};
  // Positions in order of time: on, on, off, off. Taken in list order the same events would give
  // "1-2 3-", as the first note-off would find nothing open.
  const std::vector<std::size_t> byTime = {3, 1, 0, 2};
  EXPECT_EQ(described(NotePairing::pairs(events, byTime)), "3-0 1-2");
}

} // namespace
} // namespace zemtrio
