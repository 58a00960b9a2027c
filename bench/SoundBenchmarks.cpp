#include "sampler/BufferedNoteSample.h"
#include "sampler/ProgressionPCMRenderer.h"

#include "platform/runtime/MainLoop.h"
#include "progression/ProgressionSequence.h"
#include "sampler/PianoBankLoader.h"
#include "sampler/SampleResources.h"

#include <benchmark/benchmark.h>

#include <optional>

namespace zemtrio {

namespace {

constexpr double rate = 44100;
constexpr std::size_t block = 512; // what the audio transport asks for at a time
constexpr int voices = 32;

// A bank of `voices` different recordings, every other key from MIDI 40, of six seconds of stereo noise each:
// every voice streams its own sample from memory, as the notes of a chord do.
SampleBank noiseBank(NoteEnvelope envelope) {
  constexpr std::size_t frames = 6 * 44100;
  SampleBank bank{{}, envelope, 1.0F};
  std::uint32_t state = 1;
  for (int v = 0; v < voices; ++v) {
    auto buffer = std::make_shared<PCMBuffer>(AudioFormat{rate, 2}, frames);
    buffer->setFrameLength(frames);
    for (std::size_t c = 0; c < 2; ++c)
      for (float& sample : buffer->channel(c)) {
        state = state * 1664525U + 1013904223U;
        sample = static_cast<float>(state >> 8) / 16777216.0F - 0.5F;
      }
    bank.samples.emplace(40 + 2 * v, BufferedNoteSample::make(std::move(buffer)));
  }
  return bank;
}

// Renders one note on each recorded key, `shift` semitones off it, held for `held` seconds, stereo at 44.1 kHz
// in blocks of 512 frames over `seconds` from their start; counts voice frames.
void renderVoices(benchmark::State& state, NoteEnvelope envelope, int shift, double held, double seconds) {
  const SampleBank bank = noiseBank(envelope);
  std::vector<ProgressionPlaybackNotePlan> plans;
  for (int v = 0; v < voices; ++v) plans.push_back({40 + 2 * v + shift, 0.0001 * v, 0.0001 * v + held, 100, 0.5, {}});
  const auto frames = static_cast<std::size_t>(seconds * rate);
  PCMBuffer output({rate, 2}, block);
  for (auto _ : state) {
    ProgressionPCMRenderer renderer(rate, 2, bank);
    renderer.schedule(plans, 0);
    for (std::size_t done = 0; done < frames; done += block) {
      renderer.render(output, block);
      benchmark::DoNotOptimize(output.channel(0).data());
    }
  }
  state.SetItemsProcessed(state.iterations() * voices * static_cast<std::int64_t>(frames));
}

// Piano notes played at their recorded pitch, mostly held: the common case (all 88 keys are recorded).
void pianoVoices(benchmark::State& state) { renderVoices(state, NoteEnvelope::piano(), 0, 5, 5); }
BENCHMARK(pianoVoices)->Unit(benchmark::kMillisecond);

// Notes a semitone above their recordings (ukulele notes mostly are): resampled.
void resampledVoices(benchmark::State& state) { renderVoices(state, NoteEnvelope::ukulele(), 1, 5, 5); }
BENCHMARK(resampledVoices)->Unit(benchmark::kMillisecond);

// Notes in their exponential release, which is computed per frame.
void releasingVoices(benchmark::State& state) { renderVoices(state, NoteEnvelope::piano(), 0, 0.02, 0.47); }
BENCHMARK(releasingVoices)->Unit(benchmark::kMillisecond);

// The bounce benchmark's work without the files: 300 bars at 120 bpm of C, G, Am, F, blockArpeggio with the
// advanced melody, from a bank already in memory. Items are seconds of audio.
void progressionBounce(benchmark::State& state) {
  const std::filesystem::path samples = SampleResources::directory();
  const AudioFormat format = PianoBankLoader::pianoFormat(samples);
  ProgressionPlaybackSnapshot snapshot;
  for (const char* name : {"C", "G", "Am", "F"}) snapshot.steps.push_back({Uuid::random(), name, {}, {}});
  snapshot.style = PianoPlayStyle::blockArpeggio;
  snapshot.melody = true;
  snapshot.difficulty = Difficulty::advanced;
  MainLoop loop;
  std::optional<PianoBank> piano;
  const PianoBankLoader loader(samples, format, loop, [&](PianoBank loaded) {
    piano = std::move(loaded);
    loop.quit();
  });
  loop.run();
  const SampleBank bank = SampleBank::piano(*piano);
  constexpr double seconds = 600;
  PCMBuffer output(format, 4096);
  for (auto _ : state) {
    ProgressionPCMRenderer renderer(format.sampleRate, format.channelCount, bank);
    ProgressionSequence sequence(snapshot);
    while (renderer.frame() < static_cast<std::int64_t>(seconds * format.sampleRate)) {
      sequence.prepare(static_cast<double>(renderer.frame() + 4096) / format.sampleRate + 0.1, renderer);
      renderer.render(output, 4096);
      benchmark::DoNotOptimize(output.channel(0).data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(seconds));
}
BENCHMARK(progressionBounce)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

} // namespace zemtrio
