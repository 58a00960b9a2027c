// Progression engine timings. Goals: one bar of an eight-chord progression with the melody on prepared in under
// 20 us; a 64-bar advanced melody generated in under 200 us.

#include "progression/MelodyGenerator.h"
#include "progression/ProgressionPlaybackPlanner.h"
#include "progression/ProgressionSequence.h"

#include <benchmark/benchmark.h>

namespace zemtrio {

namespace {

// Stands in for a renderer: it takes each bar's notes and keeps none, so the timings cover the
// preparation alone and memory does not grow with the number of iterations.
class DiscardingSink : public ProgressionNoteSink {
public:
  void schedule(const std::vector<ProgressionPlaybackNotePlan>& plans, double barStart) override {
    // Marks the notes as used; otherwise the optimizer could drop work whose result nobody reads.
    benchmark::DoNotOptimize(plans.data());
    benchmark::DoNotOptimize(barStart);
  }
};

std::vector<ProgressionStep> eightChords() {
  std::vector<ProgressionStep> steps;
  for (const char* name : {"C", "Am7", "Dm7", "G7", "Em", "A7", "Fmaj7", "G"}) {
    ProgressionStep step;
    step.name = name;
    steps.push_back(step);
  }
  return steps;
}

// Everything but the instrument and the solo loop is fixed, the seed included, so the benchmarks
// that share this snapshot differ only in those two. Both a piano and a ukulele style are set,
// whichever instrument is passed.
ProgressionPlaybackSnapshot eightChordSnapshot(Instrument instrument, SoloLoop soloLoop) {
  ProgressionPlaybackSnapshot snapshot;
  snapshot.steps = eightChords();
  snapshot.key = KeyState{"C", KeyMode::major, false};
  snapshot.bpm = 120;
  snapshot.style = PianoPlayStyle::blockArpeggioTwo;
  snapshot.ukuleleStyle = UkuleleStyle::island;
  snapshot.accompaniment = true;
  snapshot.melody = true;
  snapshot.difficulty = Difficulty::advanced;
  snapshot.soloLoop = soloLoop;
  snapshot.seed = 0x5EED;
  snapshot.instrument = instrument;
  return snapshot;
}

// Steady state: the melody was generated at the first bar; each iteration prepares the next bar.
void prepareOneBar(benchmark::State& state, Instrument instrument, SoloLoop soloLoop) {
  ProgressionSequence sequence(eightChordSnapshot(instrument, soloLoop));
  DiscardingSink sink;
  sequence.prepare(0, sink);
  // The sequence carries its position from one iteration to the next: nextBarStart() is read again
  // before each call, so the same sequence must serve the whole loop.
  for (auto _ : state) sequence.prepare(sequence.nextBarStart(), sink);
  // One item is one bar, so the reported rate is bars per second.
  state.SetItemsProcessed(state.iterations());
}

void BM_PrepareOneBarPianoMelody(benchmark::State& state) { prepareOneBar(state, Instrument::piano, SoloLoop::once); }
BENCHMARK(BM_PrepareOneBarPianoMelody);

// A fresh melody every pass: the generation is spread over the eight bars of the pass.
void BM_PrepareOneBarPianoInfiniteSolo(benchmark::State& state) {
  prepareOneBar(state, Instrument::piano, SoloLoop::infinite);
}
BENCHMARK(BM_PrepareOneBarPianoInfiniteSolo);

void BM_PrepareOneBarUkuleleMelody(benchmark::State& state) {
  prepareOneBar(state, Instrument::ukulele, SoloLoop::once);
}
BENCHMARK(BM_PrepareOneBarUkuleleMelody);

void BM_GenerateMelody64BarsAdvanced(benchmark::State& state) {
  std::vector<ProgressionStep> progression;
  // Eight passes over eight chords give 64 steps, the same 64 that the item count below multiplies
  // by; change them together.
  for (int pass = 0; pass < 8; ++pass)
    for (const ProgressionStep& step : eightChords()) progression.push_back(step);
  const KeyState key{"C", KeyMode::major, false};
  // A new seed each iteration averages over many melodies instead of timing one; starting from 1
  // keeps the series repeatable.
  std::uint64_t seed = 1;
  for (auto _ : state)
    benchmark::DoNotOptimize(MelodyGenerator::generate(progression, key, Difficulty::advanced, seed++));
  // The time shown is for a whole melody, the rate for single bars: 200 us per melody would be
  // about 3.1 us per bar.
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_GenerateMelody64BarsAdvanced);

void BM_AccompanimentBlockArpeggioTwo(benchmark::State& state) {
  // Built before the loop, so its allocation is not timed.
  const std::vector<int> voicing = {57, 60, 64, 67};
  std::uint64_t seed = 1;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        ProgressionPlaybackPlanner::accompaniment(voicing, 9, 2, PianoPlayStyle::blockArpeggioTwo, seed++));
}
BENCHMARK(BM_AccompanimentBlockArpeggioTwo);

void BM_UkuleleIsland(benchmark::State& state) {
  const std::vector<int> midis = {69, 64, 60, 67};
  std::uint64_t seed = 1;
  for (auto _ : state)
    benchmark::DoNotOptimize(ProgressionPlaybackPlanner::ukulele(midis, 2, UkuleleStyle::island, seed++, 0.72));
}
BENCHMARK(BM_UkuleleIsland);

} // namespace

} // namespace zemtrio
