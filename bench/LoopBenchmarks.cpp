// The looper's work on a five-minute loop at 120 with 4,000 notes. Goals: analysis under 5 ms (it runs on the
// main thread after every edit), one 25 ms playback window under 20 us (the playback tick runs every 2 ms),
// reading it back from its stored text under 50 ms (the store opens before the first screen).

#include "codec/JsonCoding.h"
#include "codec/LoopsFile.h"
#include "loops/LoopAnalyzer.h"
#include "loops/LoopPlaybackPlanner.h"
#include "loops/MIDIFileExporter.h"
#include "loops/MIDIFileImport.h"
#include "loops/Quantizer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>

namespace zemtrio {

namespace {

constexpr double loopSeconds = 300;
constexpr double bpm = 120;
constexpr int noteCount = 4000;

// A bar of two seconds per chord (I-vi-IV-V in C), notes drawn from the chord's tones over three octaves.
SavedLoop fiveMinuteLoop() {
  const std::array<std::array<int, 3>, 4> chords = {{{0, 4, 7}, {9, 0, 4}, {5, 9, 0}, {7, 11, 2}}};
  std::mt19937 random(2024);
  std::uniform_real_distribution<double> offset(0, 1.9);
  std::uniform_real_distribution<double> length(0.1, 1.0);
  std::vector<TimedMIDIEvent> events;
  for (int i = 0; i < noteCount; ++i) {
    const int bar = static_cast<int>(static_cast<long>(i) * 150 / noteCount);
    const auto& chord = chords[static_cast<std::size_t>(bar % 4)];
    const int note = 48 + chord[random() % 3] + 12 * static_cast<int>(random() % 3);
    const double start = bar * 2.0 + offset(random);
    const double end = std::min(start + length(random), loopSeconds);
    events.push_back({Uuid::random(), start, 0x90, static_cast<std::uint8_t>(note), 90});
    events.push_back({Uuid::random(), end, 0x80, static_cast<std::uint8_t>(note), 0});
  }
  std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  SavedLoop loop;
  loop.name = "Five minutes";
  loop.bpm = bpm;
  loop.duration = loopSeconds;
  loop.layers = {{Uuid::random(), "Base", std::move(events), false, true}};
  return loop;
}

const SavedLoop& benchmarkLoop() {
  static const SavedLoop loop = fiveMinuteLoop();
  return loop;
}

void analyzeFiveMinutes(benchmark::State& state) {
  const SavedLoop& loop = benchmarkLoop();
  for (auto _ : state) benchmark::DoNotOptimize(LoopAnalyzer::analyze(loop.layers, loop.duration, loop.bpm, {}));
}
BENCHMARK(analyzeFiveMinutes)->Unit(benchmark::kMillisecond);

// Notes that pile up and are all held to the end, one more on every slice (a long file with sustained notes):
// the analysis must grow with the notes, not with their square.
void analyzeHeldNotes(benchmark::State& state) {
  const auto notes = static_cast<int>(state.range(0));
  std::vector<TimedMIDIEvent> events;
  for (int i = 0; i < notes; ++i)
    events.push_back({Uuid::random(), i * 0.25, 0x90, static_cast<std::uint8_t>(36 + i % 48), 100});
  const std::vector<LoopLayer> layers = {{Uuid::random(), "Base", std::move(events), false, true}};
  for (auto _ : state) benchmark::DoNotOptimize(LoopAnalyzer::analyze(layers, notes * 0.25, bpm, {}));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(analyzeHeldNotes)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity();

// Windows walk through the loop as the playback tick does, so every part of it is asked once in a while.
void playbackWindow(benchmark::State& state) {
  const SavedLoop& loop = benchmarkLoop();
  double after = -0.000001;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LoopPlaybackPlanner::events(loop.layers, loop.duration, after, after + 0.025));
    after += 0.025;
  }
}
BENCHMARK(playbackWindow)->Unit(benchmark::kMicrosecond);

void quantizeFiveMinutes(benchmark::State& state) {
  const auto& events = benchmarkLoop().layers[0].events;
  for (auto _ : state) benchmark::DoNotOptimize(Quantizer::quantize(events, bpm, loopSeconds, 1, 4));
}
BENCHMARK(quantizeFiveMinutes)->Unit(benchmark::kMillisecond);

void exportFiveMinutes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MIDIFileExporter::data(benchmarkLoop()));
}
BENCHMARK(exportFiveMinutes)->Unit(benchmark::kMillisecond);

void readFiveMinutes(benchmark::State& state) {
  const auto file = MIDIFileExporter::data(benchmarkLoop());
  for (auto _ : state) benchmark::DoNotOptimize(MIDIFileImport::read(file));
}
BENCHMARK(readFiveMinutes)->Unit(benchmark::kMillisecond);

// Opening the store: the loop's text read back into records (8,000 events in one list).
void decodeFiveMinutes(benchmark::State& state) {
  const std::string text = LoopsFile::toJson({benchmarkLoop()}).dump();
  for (auto _ : state) benchmark::DoNotOptimize(LoopsFile::fromJson(JsonCoding::parse(text)));
}
BENCHMARK(decodeFiveMinutes)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace zemtrio
