/*
 * Schedules plans whose times count from the start of a bar, then checks the note-ons and
 * note-offs handed out as time moves forward. A table covers how plans are merged, shortened or
 * dropped; later tests take events in stages, ask which keys are down and forget finished notes.
 * The last test lets a sequence fill the scheduler in small time steps, for each style.
 */
#include "playback/ProgressionMIDIScheduler.h"

#include "PlaybackPrinters.h"

#include "progression/ProgressionSequence.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace zemtrio {

namespace {

using Event = ProgressionMIDIScheduler::Event;
using Plan = ProgressionPlaybackNotePlan;

// Taking stops strictly before the given time, so infinity empties the scheduler.
constexpr double forever = std::numeric_limits<double>::infinity();

Plan plan(int midi, double offset, double endOffset, std::uint8_t velocity = 80) {
  return {midi, offset, endOffset, velocity, std::nullopt, Plan::Layer::accompaniment};
}
Event on(double time, int midi, std::uint8_t velocity = 80) { return {time, midi, velocity}; }
// Velocity 0 is what marks an event as a note-off.
Event off(double time, int midi) { return {time, midi, 0}; }

struct Bar {
  // Added to the offsets of the plans: 0.5 in a bar starting at 1 sounds at 1.5.
  double start = 0;
  std::vector<Plan> plans;
};

struct Case {
  const char* name;
  std::vector<Bar> bars;
  std::vector<Event> events; // everything taken at the end
};

const Case cases[] = {
    {"onsets within 15 ms are one note, with the larger velocity and the later release",
     {{0, {plan(60, 0.012, 1.5, 100), plan(60, 0, 1, 80)}}},
     {on(0, 60, 100), off(1.5, 60)}},
    {"onsets 15 ms apart are two notes",
     {{0, {plan(60, 0, 1, 80), plan(60, 0.015, 1, 90)}}},
     {on(0, 60, 80), off(0.015 - 0.01, 60), on(0.015, 60, 90), off(1, 60)}},
    {"a key still held is released 10 ms before its next onset, also across bars",
     {{0, {plan(60, 0, 2)}}, {1, {plan(60, 0.5, 1, 90)}}},
     {on(0, 60), off(1.5 - 0.01, 60), on(1.5, 60, 90), off(2, 60)}},
    {"a key released less than 10 ms before the next onset is released 10 ms before it",
     {{0, {plan(60, 0, 1), plan(60, 1.005, 2)}}},
     {on(0, 60), off(1.005 - 0.01, 60), on(1.005, 60), off(2, 60)}},
    {"a key released 10 ms or more before the next onset keeps its release",
     {{0, {plan(60, 0, 1), plan(60, 1.02, 2)}}},
     {on(0, 60), off(1, 60), on(1.02, 60), off(2, 60)}},
    {"an onset before playback time 0 starts at 0, a plan over before it is dropped, a later bar is not raised",
     {{0, {plan(60, -0.02, 1), plan(62, -0.5, -0.1)}}, {2, {plan(64, -0.02, 0.5)}}},
     {on(0, 60), off(1, 60), on(2 - 0.02, 64), off(2.5, 64)}},
    {"velocities are limited to 1-127",
     {{0, {plan(60, 0, 1, 0), plan(62, 0, 1, 200), plan(64, 0, 1, 127)}}},
     {on(0, 60, 1), on(0, 62, 127), on(0, 64, 127), off(1, 60), off(1, 62), off(1, 64)}},
    {"notes outside 0-127 are ignored",
     {{0, {plan(-1, 0, 1), plan(0, 0, 1), plan(127, 0, 1), plan(128, 0, 1)}}},
     {on(0, 0), on(0, 127), off(1, 0), off(1, 127)}},
    {"a plan that does not end after its onset is ignored", {{0, {plan(60, 1, 1), plan(62, 1, 0.5)}}}, {}},
    {"at one time note-offs come first, then note-ons, lower notes first within each",
     {{0, {plan(64, 0, 1), plan(60, 0, 1), plan(62, 1, 2), plan(59, 1, 2)}}},
     {on(0, 60), on(0, 64), off(1, 60), off(1, 64), on(1, 59), on(1, 62), off(2, 59), off(2, 62)}},
};

TEST(ProgressionMIDIScheduler, TurnsPlansIntoOneNoteAtATimePerKey) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressionMIDIScheduler scheduler;
    // All bars are scheduled before anything is taken, so a later bar can still shorten a note of
    // an earlier one.
    for (const Bar& bar : c.bars) scheduler.schedule(bar.plans, bar.start);
    EXPECT_EQ(scheduler.take(forever), c.events);
  }
}

TEST(ProgressionMIDIScheduler, APlanMergedAfterTheNoteOnWasTakenStillMovesTheNoteOff) {
  ProgressionMIDIScheduler scheduler;
  scheduler.schedule({plan(60, 0, 1, 50)}, 0);
  EXPECT_EQ(scheduler.take(0.1), (std::vector{on(0, 60, 50)}));
  // This onset is 10 ms after the first, so the plans merge. The note-on has already gone out with
  // velocity 50, which leaves only the release to change, from 1 to 1.5.
  scheduler.schedule({plan(60, 0.01, 1.5, 100)}, 0);
  ASSERT_EQ(scheduler.instances().size(), 1U);
  EXPECT_EQ(scheduler.instances()[0]->velocity, 50) << "the velocity sent stays on record";
  EXPECT_EQ(scheduler.take(forever), (std::vector{off(1.5, 60)}));
}

TEST(ProgressionMIDIScheduler, TakesEachEventOnceStrictlyBeforeTheTime) {
  ProgressionMIDIScheduler scheduler;
  scheduler.schedule({plan(60, 0, 1), plan(62, 0.5, 1.5)}, 0);
  // Key 62 starts at exactly 0.5 and has to wait for the next call, which in turn leaves out the
  // note-off at 1.
  EXPECT_EQ(scheduler.take(0.5), (std::vector{on(0, 60)}));
  EXPECT_EQ(scheduler.take(1), (std::vector{on(0.5, 62)}));
  EXPECT_EQ(scheduler.take(1), (std::vector<Event>{}));
  EXPECT_EQ(scheduler.take(2), (std::vector{off(1, 60), off(1.5, 62)}));
}

TEST(ProgressionMIDIScheduler, KnowsTheKeysDownAndTheKeysToReleaseAtAHalt) {
  ProgressionMIDIScheduler scheduler;
  scheduler.schedule({plan(60, 0, 1), plan(62, 0, 3), plan(64, 0.5, 0.8), plan(65, 2.5, 3)}, 0);
  // Takes the note-offs at 0.8 and 1, but leaves 62's at 3 and 65's note-on at 2.5.
  scheduler.take(2);

  // A key counts from its onset up to, but not including, its release: 64 is down at 0.5 and up at
  // 0.8. At 2.5 key 65 counts although its note-on has not been taken.
  EXPECT_EQ(scheduler.sounding(0.5), (std::set{60, 62, 64}));
  EXPECT_EQ(scheduler.sounding(0.8), (std::set{60, 62}));
  EXPECT_EQ(scheduler.sounding(2.5), (std::set{62, 65}));

  // 62's note-off is not taken; 60's is taken but still to come; 64's is due; 65's note-on is not taken.
  EXPECT_EQ(scheduler.keysToRelease(0.9), (std::set{60, 62}));
  // A note-off due exactly at the halt still counts as to come, so 60 is released at 1 but not at
  // 1.1.
  EXPECT_EQ(scheduler.keysToRelease(1), (std::set{60, 62}));
  EXPECT_EQ(scheduler.keysToRelease(1.1), (std::set{62}));

  // Drops only 64, released at 0.8. The second call drops 60 as well, leaving 62 and 65, which
  // both end at 3.
  scheduler.forgetReleasedBefore(0.9);
  EXPECT_EQ(scheduler.instances().size(), 3U);
  scheduler.forgetReleasedBefore(2);
  EXPECT_EQ(scheduler.instances().size(), 2U);
  EXPECT_EQ(scheduler.keysToRelease(1.1), (std::set{62}));
}

// Every style, with the melody, played the way the transport plays it: on each key the note-ons and note-offs
// alternate and never touch, whatever the accompaniment and the melody strike together.
TEST(ProgressionMIDIScheduler, NotesOnOneKeyNeverOverlapInARealPerformance) {
  ProgressionPlaybackSnapshot snapshot;
  for (const char* name : {"C", "Am7", "Fmaj7", "G7"}) {
    ProgressionStep step;
    step.name = name;
    snapshot.steps.push_back(step);
  }
  snapshot.melody = true;
  snapshot.bpm = 180;
  snapshot.soloLoop = SoloLoop::infinite;
  snapshot.seed = 7;
  for (PianoPlayStyle style : allPianoPlayStyles) {
    SCOPED_TRACE(toString(style));
    snapshot.style = style;
    ProgressionSequence sequence(snapshot);
    ProgressionMIDIScheduler scheduler;
    std::map<int, std::vector<Event>> byKey;
    // A bar lasts 240 / 180 = 1.33 s, so 40 s cover about 30 bars.
    for (double s = -0.05; s < 40; s += 0.01) {
      // Preparing reaches 0.5 s ahead and taking only 0.2 s, so a new bar can shorten a held note
      // before its note-off is taken.
      sequence.prepare(s + 0.5, scheduler);
      for (const Event& event : scheduler.take(s + 0.2)) byKey[event.midi].push_back(event);
      scheduler.forgetReleasedBefore(s - 1);
    }
    for (const auto& [key, events] : byKey) {
      for (std::size_t k = 0; k < events.size(); ++k) {
        // Even positions must be note-ons and odd ones note-offs. A key may end on a note-on,
        // since the loop can stop in the middle of a note.
        ASSERT_EQ(events[k].velocity > 0, k % 2 == 0) << "key " << key << " event " << k;
        if (k > 0) {
          ASSERT_LT(events[k - 1].time, events[k].time) << "key " << key << " event " << k;
        }
      }
    }
  }
}

} // namespace

} // namespace zemtrio
