/*
 * Runs a two-chord sequence through a bar limit and records the bar starts that reach the sink.
 * The limit cuts only what is handed on; the sequence itself moves on by four bars in each case.
 */
#include "playback/BarLimit.h"

#include <gtest/gtest.h>

#include <vector>

namespace zemtrio {

namespace {

struct BarStarts final : ProgressionNoteSink {
  std::vector<double> starts;
  void schedule(const std::vector<ProgressionPlaybackNotePlan>&, double barStart) override {
    starts.push_back(barStart);
  }
};

ProgressionPlaybackSnapshot twoChordsAt120() {
  ProgressionPlaybackSnapshot snapshot;
  for (const char* chord : {"C", "G"}) {
    ProgressionStep step;
    step.name = chord;
    snapshot.steps.push_back(step);
  }
  snapshot.bpm = 120;
  return snapshot;
}

} // namespace

TEST(BarLimit, HandsOnTheFirstBarsOnlyWhileTheSequenceGoesOn) {
  const struct {
    std::optional<long long> bars;
    std::vector<double> handed;
  } cases[] = {{std::nullopt, {0, 2, 4, 6}}, {3, {0, 2, 4}}, {1, {0}}};
  for (const auto& test : cases) {
    ProgressionSequence sequence(twoChordsAt120());
    BarLimit limit{test.bars};
    BarStarts sink;
    // A bar lasts 2 s at 120 bpm, so without a limit the calls hand on the bar at 0, then 2, then
    // 4 and 6.
    for (double through : {0.5, 3.0, 7.0}) limit.prepare(sequence, through, sink);
    EXPECT_EQ(sink.starts, test.handed) << test.bars.value_or(-1);
    EXPECT_EQ(sequence.barNumber(), 4);
    // 6.5 s lies in the fourth bar (6 to 8 s), which has the second chord, hence index 1.
    EXPECT_EQ(sequence.barIndex(6.5), 1);
  }
}

} // namespace zemtrio
