/*
 * Checks how Quantizer::quantize moves note-ons towards a grid set by tempo and division, and what
 * becomes of the other events. The tests look events up by id, because both their times and their
 * places in the list may change. Except for the slow tempo test they run at 120 bpm, where a
 * division of 4 gives a step of 0.125 s.
 */
#include "loops/Quantizer.h"

#include "LoopTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zemtrio {

using namespace LoopTestSupport;

namespace {

double timeOf(const std::vector<TimedMIDIEvent>& events, const TimedMIDIEvent& wanted) {
  for (const TimedMIDIEvent& event : events)
    if (event.id == wanted.id) return event.time;
  ADD_FAILURE() << "event lost";
  return -1;
}

} // namespace

TEST(Quantizer, NoteStartsMoveToTheSixteenthGridAt120) {
  struct Case {
    double time;
    double strength;
    double expected;
  };
  // 0.30 is 2.4 steps and goes back to step 2; 0.3125 is exactly 2.5 steps and goes up to step 3.
  // Strength 0.5 covers half the way from 0.30 to 0.25, and strength 3 acts as 1.
  const Case cases[] = {
      {0.30, 1, 0.25}, {0.3125, 1, 0.375}, {0.06, 1, 0}, {0.30, 0.5, 0.275}, {0.30, 3, 0.25}, {0.5, 1, 0.5},
  };
  for (const Case& c : cases) {
    const auto on = noteOn(c.time, 60);
    const auto result = Quantizer::quantize({on}, 120, 4, c.strength, 4);
    EXPECT_NEAR(timeOf(result, on), c.expected, 1e-12) << c.time << " at strength " << c.strength;
  }
}

TEST(Quantizer, NoteEndsMoveWithTheirStarts) {
  const auto on = noteOn(0.30, 60);
  const auto off = noteOff(0.60, 60);
  // The end moves by the start's -0.025 s and is not put on the grid itself, so the note keeps its
  // length.
  const auto result = Quantizer::quantize({on, off}, 120, 4, 0.5, 4);
  EXPECT_NEAR(timeOf(result, on), 0.275, 1e-12);
  EXPECT_NEAR(timeOf(result, off), 0.575, 1e-12);
}

TEST(Quantizer, AVeryShortNoteEndsAfterItsStart) {
  const auto on = noteOn(0.30, 60);
  const auto off = noteOff(0.301, 60);
  const auto result = Quantizer::quantize({on, off}, 120, 4, 1, 4);
  EXPECT_NEAR(timeOf(result, on), 0.25, 1e-12);
  EXPECT_NEAR(timeOf(result, off), 0.251, 1e-12);
}

TEST(Quantizer, NothingPassesTheLoopEnd) {
  const auto on = noteOn(1.99, 60);
  const auto off = noteOff(2.0, 60);
  // 1.99 rounds to 2.0, a shift that would carry the end to 2.01; it is held at the duration
  // instead.
  const auto result = Quantizer::quantize({on, off}, 120, 2.0, 1, 4);
  EXPECT_EQ(timeOf(result, on), 2.0);
  EXPECT_EQ(timeOf(result, off), 2.0);
}

TEST(Quantizer, RepeatedKeysPairFirstInFirstOut) {
  const auto first = noteOn(0.26, 60);
  const auto second = noteOn(0.49, 60, 90);
  const auto firstOff = noteOff(0.70, 60);
  const auto secondOff = event(0.80, 0x90, 60, 0);
  const auto otherChannel = event(0.74, 0x81, 60, 0); // no open note on channel 2: keeps its time
  // The first note moves by -0.01 and the second by +0.01, so pairing the ends the other way round
  // would give 0.71 and 0.79. secondOff is a note-on of velocity 0, which counts as a note-off.
  const auto result = Quantizer::quantize({first, second, firstOff, secondOff, otherChannel}, 120, 4, 1, 4);
  EXPECT_NEAR(timeOf(result, firstOff), 0.69, 1e-12);
  EXPECT_NEAR(timeOf(result, secondOff), 0.81, 1e-12);
  EXPECT_EQ(timeOf(result, otherChannel), 0.74);
}

TEST(Quantizer, OtherMessagesKeepTheirTimesAndTheResultIsSorted) {
  const auto pedal = event(0.26, 0xB0, 64, 127);
  const auto bend = event(0.1, 0xE0, 0, 64);
  const auto on = noteOn(0.30, 60);
  const auto result = Quantizer::quantize({pedal, bend, on}, 120, 4, 1, 4);
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(result[0].id, bend.id);
  EXPECT_EQ(result[1].id, on.id);
  EXPECT_EQ(result[2], pedal);
}

TEST(Quantizer, AtOneTimeTheNoteOffComesFirst) {
  const auto earlyOff = noteOff(0.24, 62); // never opened: stays at 0.24
  const auto on = noteOn(0.2400004, 62);   // lands on 0.25
  const auto off = noteOff(0.2500002, 64); // never opened: stays, less than a microsecond after
  // off ends up 0.2 microseconds after on, which counts as one moment. earlyOff shares on's key
  // but comes before it, so it must not be taken for its end.
  const auto result = Quantizer::quantize({earlyOff, on, off}, 120, 4, 1, 4);
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(result[0].id, earlyOff.id);
  EXPECT_EQ(result[1].id, off.id);
  EXPECT_EQ(result[2].id, on.id);
}

// A run of events each less than a microsecond after the one before is not one moment: a moment never spans more
// than a microsecond from its first event, so the note-off a microsecond and more after a note-on stays after it.
TEST(Quantizer, MomentsNeverSpanMoreThanAMicrosecond) {
  const auto first = noteOn(0.2500000, 60);
  const auto second = noteOn(0.2500006, 62);
  const auto third = noteOff(0.2500012, 64); // never opened: stays
  // The tiny strength leaves the times practically as they are. third is 0.6 microseconds after
  // second but 1.2 after first; chaining neighbours would put the note-off in front.
  const auto result = Quantizer::quantize({first, second, third}, 120, 4, 0.000001, 4);
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(result[0].id, first.id);
  EXPECT_EQ(result[1].id, second.id);
  EXPECT_EQ(result[2].id, third.id);
}

TEST(Quantizer, SlowTempiUseTheTwentyGrid) {
  const auto on = noteOn(0.5, 60);
  // At 10 bpm the step would be 1.5 s and 0.5 would go to 0; the tempo is taken as 20 instead.
  const auto result = Quantizer::quantize({on}, 10, 4, 1, 4); // grid 0.75 s
  EXPECT_NEAR(timeOf(result, on), 0.75, 1e-12);
}

TEST(Quantizer, UnusableSettingsChangeNothing) {
  // The later note-off stands first, so an equal result shows that the list is not even sorted.
  const std::vector<TimedMIDIEvent> events = {noteOff(0.6, 60), noteOn(0.3, 60)};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double duration;
    double strength;
    int division;
  };
  const Case cases[] = {{4, 0, 4}, {4, -1, 4}, {4, nan, 4}, {0, 1, 4}, {-2, 1, 4}, {4, 1, 0}, {4, 1, -4}};
  for (const Case& c : cases) EXPECT_EQ(Quantizer::quantize(events, 120, c.duration, c.strength, c.division), events);
  EXPECT_TRUE(Quantizer::quantize({}, 120, 4, 1, 4).empty());
}

} // namespace zemtrio
