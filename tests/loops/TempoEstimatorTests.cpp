/*
 * Checks the tempo, meter and first downbeat that TempoEstimator finds in performed phrases, and
 * that it finds none without a steady beat or with too few notes. A score in beats is performed
 * with random timing errors, turned into events and given to the estimator; the seed fixes the
 * errors, so a failure can be repeated. withTempo bends a score beforehand for phrases whose tempo
 * changes.
 */
#include "loops/TempoEstimator.h"

#include "PhrasePlaying.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace zemtrio {

using namespace PhrasePlaying;

namespace {

const std::vector<Chord> progression = {C, Am, F, G};
constexpr double humanTiming = 0.02;

std::optional<TempoEstimate> estimated(const Score& score, double bpm, unsigned seed) {
  return TempoEstimator::estimate(timed(performed(score, bpm, 0, humanTiming, seed)));
}

// The score's beats moved to the seconds a changing tempo (BPM at each beat) puts them at.
Score withTempo(Score score, const std::function<double(double)>& tempoAt) {
  // The score must hold at least one note, because the result of max_element is dereferenced.
  const double beats =
      std::max_element(score.begin(), score.end(), [](auto& a, auto& b) { return a.end < b.end; })->end;
  constexpr double step = 0.01;
  // Entry i is the time of beat i * 0.01, summed from steps of 0.01 * 60 / tempo seconds. The loop
  // runs past the last beat so that the final note end has an entry.
  std::vector<double> seconds = {0};
  for (double beat = 0; beat <= beats + step; beat += step)
    seconds.push_back(seconds.back() + step * 60 / tempoAt(beat));
  // A beat such as 0.9 divided by the step may come out just under 90, so it is rounded rather
  // than cut off.
  const auto at = [&](double beat) { return seconds[static_cast<std::size_t>(std::lround(beat / step))]; };
  for (ScoreNote& note : score) {
    note.start = at(note.start);
    note.end = at(note.end);
  }
  return score;
}

} // namespace

TEST(TempoEstimator, FindsTheTempoOfPhrasesPlayedWithHumanTiming) {
  struct Case {
    const char* what;
    double bpm;
    Score score;
    MusicalMeter meter;
  };
  const Case cases[] = {
      {"a ballad", 60, chordPerBar(progression, 4, 6), MusicalMeter::fourFour},
      {"chords and melody", 96, chordPerBar(progression, 4, 8), MusicalMeter::fourFour},
      {"chords and melody", 120, chordPerBar(progression, 4, 8), MusicalMeter::fourFour},
      {"chords and melody", 180, chordPerBar(progression, 4, 12), MusicalMeter::fourFour},
      // Chords off the beats of half the tempo, bass notes on them: the beat is where both fall.
      {"stride", 180, stride(progression, 12), MusicalMeter::fourFour},
      {"stride", 96, stride(progression, 8), MusicalMeter::fourFour},
      {"a waltz", 120, chordPerBar(progression, 3, 12), MusicalMeter::threeFour},
      {"a slow waltz", 60, chordPerBar(progression, 3, 8), MusicalMeter::threeFour},
  };
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
      const std::optional<TempoEstimate> tempo = estimated(c.score, c.bpm, seed);
      ASSERT_TRUE(tempo) << c.what << " at " << c.bpm << ", seed " << seed;
      // A tolerance of 1 bpm leaves no room for half or double the tempo, such as 90 for 180.
      EXPECT_NEAR(tempo->bpm, c.bpm, 1) << c.what << ", seed " << seed;
      EXPECT_EQ(tempo->meter, c.meter) << c.what << " at " << c.bpm << ", seed " << seed;
      // The first chord's bar line: within a few milliseconds of the beat the notes were jittered around.
      EXPECT_NEAR(tempo->firstDownbeat, 0, 0.01) << c.what << " at " << c.bpm << ", seed " << seed;
    }
  }
}

TEST(TempoEstimator, TheFirstDownbeatComesAfterNotesPlayedAheadOfIt) {
  // One melody note a beat before the first chord.
  Score score = chordPerBar(progression, 4, 8);
  for (ScoreNote& note : score) {
    note.start += 1;
    note.end += 1;
  }
  score.push_back({0, 0.9, 79});
  const std::optional<TempoEstimate> tempo = estimated(score, 100, 3);
  ASSERT_TRUE(tempo);
  EXPECT_NEAR(tempo->bpm, 100, 1);
  // One beat at 100 bpm is 0.6 s, where the first chord now falls; the single note at 0 must not
  // count as the downbeat.
  EXPECT_NEAR(tempo->firstDownbeat, 0.6, 0.01);
}

TEST(TempoEstimator, FindsNoneWhereNoGridFits) {
  Score heldChord;
  for (const int key : {48, 60, 64, 67}) heldChord.push_back({0, 8, key});
  Score fewNotes;
  // These seven notes keep an even beat, yet are too few for an estimate.
  for (int beat = 0; beat < 7; ++beat) fewNotes.push_back({beat * 1.0, beat + 0.9, 60 + beat});
  Score scattered;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> beat(0, 30);
  for (int i = 0; i < 40; ++i) {
    const double start = beat(random);
    scattered.push_back({start, start + 0.5, 60 + i % 12});
  }
  // Ten bars of four are 40 beats, the span the first two tempo curves divide by: the ritardando
  // reaches 60 at beat 40, and the arch peaks at 120 at beat 20.
  const Score phrase = chordPerBar(progression, 4, 10);
  struct Case {
    const char* what;
    Score score;
  };
  const Case cases[] = {
      {"one held chord", heldChord},
      {"seven notes", fewNotes},
      {"notes scattered at random", scattered},
      {"a ritardando from 110 to 60", withTempo(phrase, [](double b) { return 110 - 50 * b / 40; })},
      {"an arch from 70 up to 120 and back",
       withTempo(phrase, [](double b) { return 70 + 50 * std::sin(3.14159 * b / 40); })},
      {"rubato that wanders round 90",
       withTempo(phrase,
                 [](double b) {
                   return 90 * std::exp(0.17 * (std::sin(b / 3.1) + std::sin(b / 5.3 + 1) + std::sin(b / 1.7 + 2)));
                 })},
  };
  // At 60 bpm a beat lasts one second, so the times withTempo has already turned into seconds are
  // played as they are.
  for (const Case& c : cases)
    for (unsigned seed = 1; seed <= 4; ++seed)
      EXPECT_EQ(estimated(c.score, 60, seed), std::nullopt) << c.what << ", seed " << seed;
}

TEST(TempoEstimator, TakesEventsInAnyOrderOnAnyAxis) {
  // The phrase starts at 5000 s, and the reversal puts note-offs before their note-ons; the
  // downbeat must come back on the events' own time axis.
  std::vector<TimedMIDIEvent> events = timed(performed(chordPerBar(progression, 4, 8), 120, 5000, humanTiming, 1), 0);
  std::reverse(events.begin(), events.end());
  const std::optional<TempoEstimate> tempo = TempoEstimator::estimate(events);
  ASSERT_TRUE(tempo);
  EXPECT_NEAR(tempo->bpm, 120, 1);
  EXPECT_NEAR(tempo->firstDownbeat, 5000, 0.01);
}

} // namespace zemtrio
