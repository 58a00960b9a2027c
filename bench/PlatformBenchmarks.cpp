#include "platform/AudioFileReader.h"
#include "platform/MainLoop.h"
#include "platform/PianoBankLoader.h"
#include "platform/SampleResources.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <optional>

namespace {

std::size_t bytes(const PCMBuffer& buffer) {
  return buffer.frameLength() * buffer.format().channelCount * sizeof(float);
}

// What the audio engine does at start: all 88 piano samples, decoded on every core, wall time.
void decodePianoBank(benchmark::State& state) {
  const std::filesystem::path samples = SampleResources::directory();
  const AudioFormat format = PianoBankLoader::pianoFormat(samples);
  std::size_t bankBytes = 0;
  double bankSeconds = 0;
  const std::clock_t cpuBefore = std::clock();
  for (auto _ : state) {
    MainLoop loop;
    std::optional<PianoBank> bank;
    PianoBankLoader loader(samples, format, loop, [&](PianoBank loaded) {
      bank = std::move(loaded);
      loop.quit();
    });
    loop.run();
    if (!bank->isComplete()) state.SkipWithError("the piano bank is incomplete");
    bankBytes = 0;
    bankSeconds = 0;
    for (const auto& [midi, buffer] : bank->buffers) {
      bankBytes += bytes(*buffer);
      bankSeconds += static_cast<double>(buffer->frameLength()) / format.sampleRate;
    }
  }
  // CPU time of all threads: on a busy machine, the wall time the decoding would take on idle cores is
  // about this divided by the number of cores.
  const double cpuSeconds = static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
  state.counters["cpu_s"] = cpuSeconds / static_cast<double>(state.iterations());
  state.counters["bank_MB"] = static_cast<double>(bankBytes) / 1e6;
  state.counters["audio_s"] = bankSeconds;
}
BENCHMARK(decodePianoBank)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// One core's decoding speed on the longest sample, as a multiple of real time.
void decodeOnePianoSample(benchmark::State& state) {
  const auto file = SampleResources::pianoFile(SampleResources::directory(), SampleResources::lowestPianoNote);
  double seconds = 0;
  for (auto _ : state) {
    AudioFileReader reader(file);
    const PCMBuffer buffer = reader.readAll();
    seconds = static_cast<double>(buffer.frameLength()) / buffer.format().sampleRate;
    benchmark::DoNotOptimize(buffer.channel(0).data());
  }
  state.counters["x_realtime"] =
      benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(decodeOnePianoSample)->Unit(benchmark::kMillisecond);

// Opening alone: the part of a sample's cost that does not grow with its length.
void openPianoSample(benchmark::State& state) {
  const auto file = SampleResources::pianoFile(SampleResources::directory(), 60);
  for (auto _ : state) benchmark::DoNotOptimize(AudioFileReader(file).length());
}
BENCHMARK(openPianoSample)->Unit(benchmark::kMicrosecond);

} // namespace
