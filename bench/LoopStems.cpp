// The keyboard's sound as stems, on a private jackd (dummy driver, 256 frames at 48 kHz, run as it comes). Nothing is
// asserted.
// - Alignment: a test keyboard plays notes and sounds a click into our input at the frame of each; the engine
//   captures takes beside them and makes stems; each click's place in its stem against where the keyboard put it,
//   counted from the first note (loop time zero). Goal: 1 frame at most.
// - CPU of a 4-layer loop playing from its stems, whole process, against the same engine idle. Goal: below 3 % of one
//   core.
// - Time to make a stem of a 5-minute take.
// Run: ZEMTRIO_PREFIX=build/x build/x/bench/loop_stems [takes (5)] [seconds of playback (20)]

#include "JackRecorder.h"
#include "JackTestServer.h"
#include "ThreadCPU.h"
#include "platform/TemporaryDirectory.h"
#include "platform/TestSignals.h"
#include "platform/WaitUntil.h"
#include "playback/CaptureFinalizer.h"
#include "playback/NativeAudioEngine.h"
#include "platform/audiofile/AudioFileReader.h"
#include "platform/host/ReconnectingBackend.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/QueueLabel.h"
#include "platform/runtime/SerialQueue.h"
#include "sampler/SampleResources.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

namespace zemtrio {

namespace {

namespace fs = std::filesystem;

// Seconds from a take's first note to each of its notes.
const std::vector<double> onsets{0, 0.37, 0.81, 1.23, 1.6, 2.05, 2.49, 2.9};
constexpr double takeSeconds = 3.2;

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

struct Bench {
  JackTestServer server{JackTestServer::Mode::asIs};
  TemporaryDirectory folder;
  SerialQueue events{QueueLabel::applicationIdentifier + ".bench-events"};
  SerialQueue main{QueueLabel::applicationIdentifier + ".bench-main"};
  SerialQueue progression{QueueLabel::progression};
  SerialQueue preview{QueueLabel::ukulelePreview};
  HostClock clock;
  ReconnectingBackend backend{
      events, BackendOptions{.server = AudioServer::jack, .serverName = server.name(), .connectPorts = false}};
  std::shared_ptr<NativeAudioEngine> engine;

  template <typename Action> auto onMain(Action action) {
    std::promise<decltype(action())> answer;
    main.post([&] { answer.set_value(action()); });
    return answer.get_future().get();
  }

  Bench() {
    fs::create_directories(folder.path() / "tmp");
    onMain([&] {
      engine = NativeAudioEngine::make(backend, EngineSamples::fromFolder(SampleResources::directory()),
                                       {main, progression, preview}, clock);
      engine->prepareLoopAudio({folder.path() / "tmp", folder.path() / "store"});
      return 0;
    });
  }
  ~Bench() {
    onMain([&] {
      engine.reset();
      return 0;
    });
  }

  fs::path storeRoot() const { return folder.path() / "store"; }
};

// A take: the keyboard plays, the engine captures from the first note's stamp; the stem's clicks against the
// keyboard's frames. Nothing when the take gave no stem.
std::optional<std::vector<double>> takeErrors(Bench& bench, JackRecorder& keyboard) {
  const Uuid loopID = Uuid::random();
  const std::size_t firstPlayed = keyboard.playedCount();
  const double start = bench.clock.nowSeconds() + 0.3;
  std::vector<JackRecorder::MIDIEvent> part;
  for (const double onset : onsets) {
    part.push_back({0, {0x90, 60, 100}, HostClock::hostTime(start + onset)});
    part.push_back({0, {0x80, 60, 0}, HostClock::hostTime(start + onset + 0.05)});
  }
  bench.onMain([&] {
    bench.engine->armCapture(loopID, Uuid::random(), CaptureStart::firstNote);
    return 0;
  });
  keyboard.play(part);
  sleepFor(0.35);
  bench.onMain([&] {
    bench.engine->beginCapture(HostClock::hostTime(start));
    return 0;
  });
  sleepFor(start + takeSeconds + 0.1 - bench.clock.nowSeconds());
  std::promise<LoopAudioManaging::CaptureOutcome> finished;
  bench.onMain([&] {
    bench.engine->finishCapture(takeSeconds, [&](const auto& outcome) { finished.set_value(outcome); });
    return 0;
  });
  const LoopAudioManaging::CaptureOutcome outcome = finished.get_future().get();
  if (!outcome.stem) return std::nullopt;
  const PCMBuffer stem = AudioFileReader(bench.storeRoot() / outcome.stem->relativeFilename).readAll();
  const std::vector<std::int64_t> played = keyboard.playedFrames();
  const std::span<const float> left = stem.channel(0);
  std::vector<double> errors;
  for (std::size_t k = 1; k < onsets.size(); ++k) {
    const std::int64_t expected = played[firstPlayed + 2 * k] - played[firstPlayed];
    const auto from = left.begin() + std::max<std::int64_t>(expected - 300, 0);
    const auto loudest =
        std::max_element(from, from + 600, [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    errors.push_back(static_cast<double>((loudest - left.begin()) - expected));
  }
  return errors;
}

int alignment(Bench& bench, int takes) {
  JackRecorder keyboard(bench.server.name(), "Stem Keyboard", 5, JackRecorder::Ports::recordPlayAndSound,
                        MIDIPortLook::keyboard);
  // Its sound, joined to our inputs below, is the keyboard's audio.
  bench.backend.setKeyboardAudio({}, KeyboardIdentity{keyboard.name(), {}, std::nullopt});
  for (const char* port : {"1", "2"})
    keyboard.connect(keyboard.port(std::string("out_") + port), std::string("Zemtrio:in_") + port);
  if (!waitUntil([&] { return bench.onMain([&] { return bench.engine->hasUSBAudioInput(); }); })) {
    std::fprintf(stderr, "loop_stems: the engine did not take the keyboard's sound\n");
    return 1;
  }
  sleepFor(0.6); // the pre-roll fills
  std::vector<double> errors;
  for (int take = 0; take < takes; ++take) {
    const auto errorsOfTake = takeErrors(bench, keyboard);
    if (!errorsOfTake) {
      std::fprintf(stderr, "loop_stems: take %d gave no stem\n", take + 1);
      return 1;
    }
    errors.insert(errors.end(), errorsOfTake->begin(), errorsOfTake->end());
  }
  double largest = 0;
  double sum = 0;
  for (const double error : errors) {
    largest = std::max(largest, std::fabs(error));
    sum += std::fabs(error);
  }
  std::printf("%-40s %zu clicks in %d takes: %.0f frames at most, %.2f on average (%d xruns)\n",
              "alignment of the clicks in their stems", errors.size(), takes, largest,
              sum / static_cast<double>(errors.size()), keyboard.xruns());
  return 0;
}

// Four stems of 8 s of quiet noise, one per layer.
SavedLoop fourStemLoop(const fs::path& storeRoot, double rate) {
  SavedLoop loop;
  loop.id = Uuid::random();
  loop.duration = 8;
  loop.playbackSource = LoopPlaybackSource::audio;
  loop.audioStems.emplace();
  fs::create_directories(storeRoot / "Loops" / loop.id.text());
  PCMBuffer noise = TestSignals::noise({rate, 2}, static_cast<std::size_t>(8 * rate));
  for (std::size_t c = 0; c < 2; ++c)
    for (float& sample : noise.channel(c)) sample *= 0.1F;
  for (int layer = 0; layer < 4; ++layer) {
    LoopLayer& added = loop.layers.emplace_back();
    added.id = Uuid::random();
    AudioStemReference& stem = loop.audioStems->emplace_back();
    stem.layerID = added.id;
    stem.relativeFilename = "Loops/" + loop.id.text() + "/" + added.id.text() + ".m4a";
    stem.logicalDuration = 8;
    TestSignals::writeFile(storeRoot / stem.relativeFilename, AudioFileType::m4a, noise, 16'384);
  }
  return loop;
}

double processCPUShare(double seconds) {
  const auto before = cpuSecondsByThread();
  sleepFor(seconds);
  return 100 * cpuSecondsSince(before).at("") / seconds;
}

int playbackCPU(Bench& bench, double seconds) {
  const double rate = bench.onMain([&] { return bench.backend.audio().outputFormat().sampleRate; });
  const SavedLoop loop = fourStemLoop(bench.storeRoot(), rate);
  const double idle = processCPUShare(seconds);
  bench.onMain([&] {
    bench.engine->startLoopPlayback(loop, 0);
    return 0;
  });
  if (!waitUntil([&] { return bench.onMain([&] { return bench.engine->stemPlayback().playerCount() == 4; }); })) {
    std::fprintf(stderr, "loop_stems: the stems did not play\n");
    return 1;
  }
  const double playing = processCPUShare(seconds);
  bench.onMain([&] {
    bench.engine->stopLoopPlayback();
    return 0;
  });
  std::printf("%-40s %.2f %% of one core (idle engine: %.2f %%; %.0f s each)\n",
              "CPU of a 4-layer loop playing its stems", playing, idle, seconds);
  return 0;
}

// A 5-minute take of quiet noise with an attack at loop time zero, half a second into the file.
void finalizeTime(const fs::path& folder) {
  constexpr double rate = 48'000;
  constexpr double minutes = 5;
  const FinishedCapture capture{Uuid::random(), Uuid::random(), folder / "Zemtrio-capture-bench.caf", 100, 100.5};
  {
    AudioFileWriter raw(capture.rawFile, AudioFileType::caf, {rate, 2});
    PCMBuffer chunk = TestSignals::noise({rate, 2}, 48'000);
    for (std::size_t c = 0; c < 2; ++c)
      for (float& sample : chunk.channel(c)) sample *= 0.001F;
    for (int second = 0; second < static_cast<int>(minutes * 60) + 1; ++second) {
      PCMBuffer written = chunk;
      if (second == 0)
        for (std::size_t c = 0; c < 2; ++c)
          for (std::size_t i = 24'000; i < 24'200; ++i) written.channel(c)[i] = 0.5F;
      raw.write(written);
    }
    raw.close();
  }
  const auto began = std::chrono::steady_clock::now();
  CaptureFinalizer::finalize(capture, minutes * 60, 0, folder / "store");
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("%-40s %.2f s\n", "making a stem of a 5-minute take", took);
}

int run(int takes, double seconds) {
  {
    Bench bench;
    if (const int failed = alignment(bench, takes)) return failed;
    if (const int failed = playbackCPU(bench, seconds)) return failed;
  }
  const TemporaryDirectory folder;
  finalizeTime(folder.path());
  return 0;
}

} // namespace

} // namespace zemtrio

int main(int argc, char** argv) {
  return zemtrio::run(argc > 1 ? std::atoi(argv[1]) : 5, argc > 2 ? std::atof(argv[2]) : 20);
}
