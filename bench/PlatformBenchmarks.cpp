#include "platform/audiofile/AudioFileReader.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/ManualExecutor.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/sim/SimulatedAudioDevice.h"
#include "sampler/PianoBankLoader.h"
#include "sampler/SampleResources.h"

#include <benchmark/benchmark.h>

#include <array>
#include <ctime>
#include <limits>
#include <optional>
#include <vector>

namespace zemtrio {

namespace {

std::size_t bytes(const PCMBuffer& buffer) {
  return buffer.frameLength() * buffer.format().channelCount * sizeof(float);
}

// What the audio engine does at start: all 88 piano samples, decoded on every core, wall time; on a server at
// the recordings' rate (0), or converted to the server's.
void decodePianoBank(benchmark::State& state) {
  const std::filesystem::path samples = SampleResources::directory();
  const AudioFormat format = PianoBankLoader::pianoFormat(samples);
  const double rate = state.range(0) > 0 ? static_cast<double>(state.range(0)) : format.sampleRate;
  const PianoBankLoader::Decoder decode =
      PianoBankLoader::atRate([&](int midi) { return PianoBankLoader::load(samples, midi, format); }, rate);
  std::size_t bankBytes = 0;
  double bankSeconds = 0;
  const std::clock_t cpuBefore = std::clock();
  for (auto _ : state) {
    MainLoop loop;
    std::optional<PianoBank> bank;
    PianoBankLoader loader(decode, loop, [&](PianoBank loaded) {
      bank = std::move(loaded);
      loop.quit();
    });
    loop.run();
    if (!bank->isComplete()) state.SkipWithError("the piano bank is incomplete");
    bankBytes = 0;
    bankSeconds = 0;
    for (const auto& [midi, buffer] : bank->buffers) {
      bankBytes += bytes(*buffer);
      bankSeconds += static_cast<double>(buffer->frameLength()) / rate;
    }
  }
  // CPU time of all threads: on a busy machine, the wall time the decoding would take on idle cores is
  // about this divided by the number of cores.
  const double cpuSeconds = static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
  state.counters["cpu_s"] = cpuSeconds / static_cast<double>(state.iterations());
  state.counters["bank_MB"] = static_cast<double>(bankBytes) / 1e6;
  state.counters["audio_s"] = bankSeconds;
}
BENCHMARK(decodePianoBank)->Arg(0)->Arg(48'000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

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

// The audio thread's work for one 256-frame period of 16 stereo players: at a steady volume (0), with every
// player's volume changing each period (1), and playing a decaying tail of denormal samples (2).
void renderGraph(benchmark::State& state) {
  constexpr AudioFormat stereo{48000, 2};
  constexpr std::size_t period = 256;
  constexpr std::size_t periods = 375; // the buffer's two seconds
  const auto kind = state.range(0);
  VirtualClock clock{0};
  ManualExecutor events{clock};
  SimulatedAudioDevice device(clock, events, stereo, AudioRoute{{"bench"}, {}});
  AudioGraph& graph = device.graph();
  auto buffer = std::make_shared<PCMBuffer>(stereo, period * periods);
  buffer->setFrameLength(period * periods);
  const float level = kind == 2 ? std::numeric_limits<float>::min() / 4 : 0.01F;
  for (std::size_t c = 0; c < stereo.channelCount; ++c)
    for (std::size_t i = 0; i < buffer->frameLength(); ++i)
      buffer->channel(c)[i] = level * static_cast<float>(1 + i % 7);
  std::vector<PlayerNode*> players;
  for (int i = 0; i < 16; ++i) {
    PlayerNode& player = graph.attachPlayer(stereo, graph.mainMixer());
    player.scheduleBuffer(buffer);
    player.play();
    players.push_back(&player);
  }
  std::array<std::vector<float>, 2> channels{std::vector<float>(period), std::vector<float>(period)};
  const std::array<float*, 2> outputs{channels[0].data(), channels[1].data()};
  float volume = 1;
  for (auto _ : state) {
    if (kind == 1) {
      volume = volume == 1 ? 0.5F : 1;
      for (PlayerNode* player : players) player->setVolume(volume);
    }
    device.render(outputs, period);
    benchmark::DoNotOptimize(channels[0].data());
  }
  state.counters["x_realtime"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * period / stereo.sampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(renderGraph)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(375)
    ->Repetitions(20)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace zemtrio
