/*
 * Checks how a recorded take becomes a saved loop: closedAt trims the events to the loop's length
 * and adds releases for what is still down, chords analyses them, and loop puts events and
 * analysis together. The closing test compares plain message bytes, the others the finished loop
 * and the analyzer's own answer.
 */
#include "loops/RecordedTake.h"

#include "LoopTestSupport.h"
#include "loops/LoopAnalyzer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zemtrio {

using namespace LoopTestSupport;

namespace {

// An event without its id, so that the releases closedAt adds can be compared with expected ones
// written by hand. Times are compared exactly.
struct Bytes {
  double time;
  int status;
  int data1;
  int data2;

  bool operator==(const Bytes&) const = default;
};

// GoogleTest prints a failed comparison through this; std::dec is needed after the status because
// std::hex stays in force.
std::ostream& operator<<(std::ostream& out, const Bytes& b) {
  return out << b.time << ":" << std::hex << b.status << " " << std::dec << b.data1 << " " << b.data2;
}

std::vector<Bytes> bytesOf(const std::vector<TimedMIDIEvent>& events) {
  std::vector<Bytes> result;
  for (const TimedMIDIEvent& e : events) result.push_back({e.time, e.status, e.data1, e.data2});
  return result;
}

} // namespace

// Events may come in any order and leave sorted by time, with the added note-offs before the added
// pedal releases. Only what is still down is closed: in the second case key 60 is already up, so
// just key 64 and the pedal get a release at 2. A pedal value of 1 counts as down. The note-off at
// 2.0000005 keeps its own time and ends its note, so nothing is added there.
TEST(RecordedTake, CutsAtTheEndAndClosesWhatIsStillHeld) {
  struct Case {
    const char* what;
    std::vector<TimedMIDIEvent> events;
    double duration;
    std::vector<Bytes> expected;
  };
  const Case cases[] = {
      {"all released", {noteOn(0, 60), noteOff(1, 60)}, 2, {{0, 0x90, 60, 100}, {1, 0x80, 60, 0}}},
      {"a key and the pedal down at the end",
       {noteOn(0, 64), event(0.5, 0xB0, 64, 127), noteOn(1, 60), noteOff(1.5, 60)},
       2,
       {{0, 0x90, 64, 100},
        {0.5, 0xB0, 64, 127},
        {1, 0x90, 60, 100},
        {1.5, 0x80, 60, 0},
        {2, 0x80, 64, 0},
        {2, 0xB0, 64, 0}}},
      // What comes after the end is left out, and a note it would have ended is closed at the end.
      {"a note past the end",
       {noteOn(0, 60), noteOff(2.5, 60), noteOn(2.2, 62), noteOff(2.4, 62)},
       2,
       {{0, 0x90, 60, 100}, {2, 0x80, 60, 0}}},
      {"a microsecond late still counts",
       {noteOn(0, 60), noteOff(2.0000005, 60)},
       2,
       {{0, 0x90, 60, 100}, {2.0000005, 0x80, 60, 0}}},
      // Keys by channel, then key; pedals by channel.
      {"several held",
       {event(0, 0x91, 50, 90), noteOn(0, 67), noteOn(0, 60), event(0.1, 0xB2, 64, 1), event(0.1, 0xB0, 64, 127)},
       1,
       {{0, 0x91, 50, 90},
        {0, 0x90, 67, 100},
        {0, 0x90, 60, 100},
        {0.1, 0xB2, 64, 1},
        {0.1, 0xB0, 64, 127},
        {1, 0x80, 60, 0},
        {1, 0x80, 67, 0},
        {1, 0x81, 50, 0},
        {1, 0xB0, 64, 0},
        {1, 0xB2, 64, 0}}},
      {"equal times keep their order",
       {noteOff(0.5, 60), noteOn(0.5, 62), noteOn(0, 60), noteOff(0.8, 62)},
       1,
       {{0, 0x90, 60, 100}, {0.5, 0x80, 60, 0}, {0.5, 0x90, 62, 100}, {0.8, 0x80, 62, 0}}},
      {"nothing", {}, 1, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(bytesOf(RecordedTake::closedAt(c.events, c.duration)), c.expected) << c.what;
}

TEST(RecordedTake, MakesTheLoopTheLooperPublishes) {
  const Uuid loopID = Uuid::random();
  const Uuid layerID = Uuid::random();
  std::vector<TimedMIDIEvent> events;
  // The notes fill the loop's 2 s, which at 90 bpm in three-four is one bar: 3 * 60 / 90.
  for (const int key : {60, 64, 67}) addNote(events, key, 0, 2);
  const SavedLoop loop = RecordedTake::loop(loopID, layerID, "Loop", 90, MusicalMeter::threeFour, 2, events,
                                            RecordedTake::chords(events, 2, 90));
  EXPECT_EQ(loop.id, loopID);
  EXPECT_EQ(loop.name, "Loop");
  EXPECT_EQ(loop.schemaVersion, 2);
  EXPECT_EQ(loop.createdAt, loop.updatedAt);
  EXPECT_EQ(loop.bpm, 90);
  EXPECT_EQ(loop.meter, MusicalMeter::threeFour);
  EXPECT_EQ(loop.duration, 2);
  ASSERT_EQ(loop.layers.size(), 1u);
  EXPECT_EQ(loop.layers[0], (LoopLayer{layerID, "Base", events, false, true}));
  ASSERT_EQ(loop.chordSegments.size(), 1u);
  EXPECT_EQ(loop.chordSegments[0].name, "C");
  ASSERT_TRUE(loop.key);
  EXPECT_EQ(loop.key->tonic, "C");
  EXPECT_FALSE(loop.audioStems);
  EXPECT_FALSE(loop.playbackSource);
  EXPECT_FALSE(loop.associatedProgressionID);
}

TEST(RecordedTake, NamesTheChordsTheAnalyzerNamesInTheWholeTake) {
  std::vector<TimedMIDIEvent> events;
  for (const int key : {48, 64, 67}) addNote(events, key, 0, 1);
  // The second chord sounds until 2.2, past the 2 s duration, and the list goes to both calls
  // without passing through closedAt.
  for (const int key : {45, 60, 64}) addNote(events, key, 1, 2.2);
  // Fifty channel pressure messages and a pedal press lie among the notes; chords must still agree
  // with the analyzer, which gets the same list.
  for (int i = 0; i < 50; ++i) events.push_back(event(i * 0.04, 0xD0, i));
  events.push_back(event(0.5, 0xB0, 64, 127));
  std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.time < b.time; });
  const LoopAnalysis found = RecordedTake::chords(events, 2, 120);
  const LoopAnalysis analysed = LoopAnalyzer::analyze({layer(events)}, 2, 120, std::nullopt);
  EXPECT_EQ(found.key, analysed.key);
  // The sizes are asserted first because the loop below reads two segments from each result.
  ASSERT_EQ(found.chordSegments.size(), 2u);
  ASSERT_EQ(analysed.chordSegments.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(found.chordSegments[i].name, analysed.chordSegments[i].name);
    EXPECT_EQ(found.chordSegments[i].start, analysed.chordSegments[i].start);
    EXPECT_EQ(found.chordSegments[i].end, analysed.chordSegments[i].end);
    EXPECT_EQ(found.chordSegments[i].roman, analysed.chordSegments[i].roman);
  }
}

} // namespace zemtrio
