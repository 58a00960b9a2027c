/*
 * Checks which loop events fall into a stretch of playback time and in what order. The planner
 * repeats the layers' events every loop length and returns those after the window's start, up to
 * and including its end, with absolute times. Because one edge is open and the other closed,
 * windows laid end to end give each event once. Events within a microsecond form one moment, in
 * which note-offs go first and then the id text decides.
 */
#include "loops/LoopPlaybackPlanner.h"

#include "LoopTestSupport.h"

#include <gtest/gtest.h>

namespace zemtrio {

using namespace LoopTestSupport;

namespace {

// Time and id are enough to tell which event was planned for which pass.
struct Planned {
  double time;
  Uuid id;

  bool operator==(const Planned&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Planned& p) { return out << p.time << " " << p.id.text(); }

std::vector<Planned> plannedOf(const std::vector<ScheduledLoopEvent>& events) {
  std::vector<Planned> result;
  for (const auto& e : events) result.push_back({e.absoluteTime, e.event.id});
  return result;
}

// The helpers give random ids, so tests of the order by id set their own. The parsed result is
// used unchecked, so the text must be a valid UUID.
TimedMIDIEvent withId(TimedMIDIEvent event, const char* id) {
  event.id = *Uuid::parse(id);
  return event;
}

} // namespace

TEST(LoopPlaybackPlanner, WindowsAcrossPassBoundaries) {
  const auto on = noteOn(0.5, 60);
  const auto off = noteOff(1.0, 60);
  const std::vector<LoopLayer> layers = {layer({on, off})};
  struct Case {
    double after;
    double through;
    std::vector<Planned> expected;
  };
  // With a loop length of 2, the event at 0.5 returns at 2.5 and 4.5. An event exactly on the
  // start is left out, one on the end is taken, and a reversed or wholly negative window gives
  // nothing.
  const Case cases[] = {
      {1.9, 2.6, {{2.5, on.id}}},
      {-0.000001, 0.5, {{0.5, on.id}}},
      {0.5, 0.5, {}},
      {0.5, 1.0, {{1.0, off.id}}},
      {1.9, 6.1, {{2.5, on.id}, {3.0, off.id}, {4.5, on.id}, {5.0, off.id}}},
      {-5, -1, {}},
      {3, 2, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plannedOf(LoopPlaybackPlanner::events(layers, 2, c.after, c.through)), c.expected)
        << "(" << c.after << ", " << c.through << "]";
}

TEST(LoopPlaybackPlanner, ConsecutiveWindowsNeitherRepeatNorMiss) {
  const std::vector<LoopLayer> layers = {layer({noteOn(0, 60), noteOn(0.7, 62), noteOff(1.3, 60), noteOff(2, 62)})};
  std::vector<ScheduledLoopEvent> stitched;
  // Starting just below zero lets the event at time 0 in. Each end is the same sum as the next
  // start, so the windows meet without a gap or overlap.
  for (double start = -0.000001; start < 8; start += 0.025) {
    const auto window = LoopPlaybackPlanner::events(layers, 2, start, start + 0.025);
    stitched.insert(stitched.end(), window.begin(), window.end());
  }
  // The whole window ends at the last stitched event, since the last small window reaches a little
  // past 8.
  const auto whole = LoopPlaybackPlanner::events(layers, 2, -0.000001, stitched.back().absoluteTime);
  EXPECT_EQ(stitched, whole);
  EXPECT_EQ(whole.size(), 17u); // four passes, and the next one's first note at 8.0
}

TEST(LoopPlaybackPlanner, MutedLayersAreLeftOut) {
  const std::vector<LoopLayer> layers = {layer({noteOn(0.5, 60)}, true), layer({noteOn(0.5, 64)}, false, "Overdub 1")};
  const auto events = LoopPlaybackPlanner::events(layers, 2, 0, 1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, layers[1].events[0]);
}

// The note-off at the loop length and the next pass's note-on both fall on 2.0. In the other order
// the note-off would cut the note just started.
TEST(LoopPlaybackPlanner, AtTheBoundaryTheNoteOffComesFirst) {
  const auto off = noteOff(2.0, 60);
  const auto on = noteOn(0, 60);
  const auto events = LoopPlaybackPlanner::events({layer({on, off})}, 2, 1.9, 2.1);
  EXPECT_EQ(plannedOf(events), (std::vector<Planned>{{2.0, off.id}, {2.0, on.id}}));
}

TEST(LoopPlaybackPlanner, SimultaneousEventsGoByIdText) {
  const auto high = withId(noteOn(0.5, 60), "B0000000-0000-4000-8000-000000000000");
  const auto low = withId(noteOn(0.5, 64), "A0000000-0000-4000-8000-000000000000");
  // Half a microsecond later than the others, yet in the same moment, so its id puts it first: the
  // digit 9 sorts before A and B. It keeps its own time.
  const auto digit = withId(event(0.5000005, 0xB0, 7, 100), "90000000-0000-4000-8000-000000000000");
  const auto events = LoopPlaybackPlanner::events({layer({high}), layer({low, digit}, false, "Overdub 1")}, 2, 0, 1);
  EXPECT_EQ(plannedOf(events), (std::vector<Planned>{{0.5000005, digit.id}, {0.5, low.id}, {0.5, high.id}}));
}

// Times less than a microsecond apart count as one moment, but that is no equivalence: 0 and 0.0000006 are one
// moment, 0.0000006 and 0.0000012 another, 0 and 0.0000012 not. A moment never spans more than a microsecond
// from its first event, so an event that comes more than a microsecond later is never moved before it.
TEST(LoopPlaybackPlanner, MomentsNeverSpanMoreThanAMicrosecond) {
  const auto first = withId(noteOn(0.5, 60), "C0000000-0000-4000-8000-000000000000");
  const auto second = withId(noteOn(0.5000006, 62), "A0000000-0000-4000-8000-000000000000");
  const auto third = withId(noteOff(0.5000012, 64), "B0000000-0000-4000-8000-000000000000");
  const auto fourth = withId(noteOff(0.5000013, 60), "D0000000-0000-4000-8000-000000000000");
  // The order of the input must not matter. The third event lies 1.2 microseconds after the first
  // and so opens a new moment, which the fourth joins. Were neighbours simply chained, all four
  // would be one moment and the note-offs would lead.
  for (const auto& order : std::vector<std::vector<TimedMIDIEvent>>{
           {first, second, third, fourth}, {fourth, third, second, first}, {third, first, fourth, second}}) {
    const auto events = LoopPlaybackPlanner::events({layer(order)}, 2, 0, 1);
    EXPECT_EQ(
        plannedOf(events),
        (std::vector<Planned>{{0.5000006, second.id}, {0.5, first.id}, {0.5000012, third.id}, {0.5000013, fourth.id}}));
  }
}

TEST(LoopPlaybackPlanner, NothingWithoutALoopLength) {
  const std::vector<LoopLayer> layers = {layer({noteOn(0, 60)})};
  EXPECT_TRUE(LoopPlaybackPlanner::events(layers, 0, -1, 1).empty());
  EXPECT_TRUE(LoopPlaybackPlanner::events(layers, -2, -1, 1).empty());
  // With no events the answer must come at once, without stepping through 1e300 passes.
  EXPECT_TRUE(LoopPlaybackPlanner::events({layer({})}, 1, 0, 1e300).empty());
}

} // namespace zemtrio
