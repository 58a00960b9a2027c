// Tap to sound on a private headless PipeWire (quantum 256 at 48 kHz, no JACK library involved): the app's audio
// engine, in this process on the real piano samples and the native backend, plays a note as a tap on the keyboard
// does (playNote on its main queue, the host time noted just before). A native recorder linked to the engine's
// output records from just before the tap; the note's first non-silent frame, and the host time the graph's clock
// gives that frame, against the tap. The delay in quanta and milliseconds; goal: within one quantum + 1 ms. Each tap
// falls anywhere within a cycle, after the last note has died away. Nothing is asserted.
// Run: ZEMTRIO_PREFIX=build/x build/x/bench/pipewire_tap_to_sound [taps (100)]

#include "PipeWireProbeClient.h"
#include "PipeWireTestServer.h"
#include "platform/WaitUntil.h"
#include "platform/host/ReconnectingBackend.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/QueueLabel.h"
#include "platform/runtime/SerialQueue.h"
#include "playback/NativeAudioEngine.h"
#include "sampler/SampleResources.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace zemtrio {

namespace {

constexpr double quantumNanoseconds = 1e9 * PipeWireTestServer::quantum / PipeWireTestServer::sampleRate;
// Long enough for the note (cut after 0.2 s) to sound and die away.
constexpr std::size_t recordedFrames = PipeWireTestServer::sampleRate / 2;

// Runs `question` on the engine's main queue and waits for its answer.
template <typename Question> auto ask(Executor& main, Question question) {
  std::promise<decltype(question())> answer;
  main.post([&] { answer.set_value(question()); });
  return answer.get_future().get();
}

// The host time of the first sound in the recording; none in silence.
std::optional<double> firstSound(const PipeWireProbeClient::Recording& recording) {
  const auto loud = std::ranges::find_if(recording.samples, [](float sample) { return sample != 0; });
  if (loud == recording.samples.end()) return std::nullopt;
  const auto frame = static_cast<double>(loud - recording.samples.begin());
  return static_cast<double>(recording.first.hostTime) + frame * 1e9 / PipeWireTestServer::sampleRate;
}

// Delays in quanta, sorted.
std::vector<double> tap(Executor& main, NativeAudioEngine& engine, const Clock& clock, PipeWireProbeClient& recorder,
                        int taps) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> microseconds(0, static_cast<int>(quantumNanoseconds / 1000));
  std::vector<double> delays;
  for (int count = 0; count < taps; ++count) {
    recorder.record(recordedFrames);
    std::this_thread::sleep_for(std::chrono::milliseconds(20) + std::chrono::microseconds(microseconds(random)));
    const std::uint64_t tapped = ask(main, [&] {
      const std::uint64_t now = clock.nowHostTime();
      engine.playNote(60, 100, 0.2);
      return now;
    });
    if (!waitUntil([&] { return recorder.recorded().has_value(); }, 5)) continue;
    if (const std::optional<double> heard = firstSound(*recorder.recorded()))
      delays.push_back((*heard - static_cast<double>(tapped)) / quantumNanoseconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  std::ranges::sort(delays);
  return delays;
}

void report(const std::vector<double>& delays, int taps, int xruns) {
  const auto at = [&](double fraction) {
    return delays[static_cast<std::size_t>(fraction * static_cast<double>(delays.size() - 1))];
  };
  const double quantumMilliseconds = quantumNanoseconds / 1e6;
  std::printf("headless PipeWire, quantum %d at %d Hz (%.2f ms); nproc %u\n", PipeWireTestServer::quantum,
              PipeWireTestServer::sampleRate, quantumMilliseconds, std::thread::hardware_concurrency());
  std::printf("%-34s %zu of %d\n", "taps heard", delays.size(), taps);
  for (const auto& [what, value] : {std::pair{"tap to sound, min", delays.front()}, {"tap to sound, median", at(0.5)},
                                    {"tap to sound, p95", at(0.95)}, {"tap to sound, max", delays.back()}})
    std::printf("%-34s %.2f quanta (%.2f ms)\n", what, value, value * quantumMilliseconds);
  std::printf("%-34s %d\n", "cycles the graph ran without us", xruns);
}

int run(int taps) {
  PipeWireTestServer server;
  SerialQueue events{QueueLabel::applicationIdentifier + ".bench-events"};
  SerialQueue main{QueueLabel::applicationIdentifier + ".bench-main"};
  SerialQueue progression{QueueLabel::progression};
  SerialQueue preview{QueueLabel::ukulelePreview};
  const HostClock clock;
  ReconnectingBackend backend(events, BackendOptions{.server = AudioServer::pipewire, .connectPorts = false});
  if (backend.isSimulated()) {
    std::fprintf(stderr, "pipewire_tap_to_sound: the backend did not open on the headless PipeWire\n");
    return 1;
  }
  const auto engine = NativeAudioEngine::make(backend, EngineSamples::fromFolder(SampleResources::directory()),
                                              {main, progression, preview}, clock);
  main.post([&] { engine->start(); });
  if (!waitUntil([&] { return ask(main, [&] { return engine->isReady(); }); }, 60)) {
    std::fprintf(stderr, "pipewire_tap_to_sound: the piano did not load\n");
    return 1;
  }
  PipeWireProbeClient recorder(PipeWireProbeIdentity::program("recorder"));
  if (!recorder.connect("Zemtrio:out_1", recorder.audioInPort())) {
    std::fprintf(stderr, "pipewire_tap_to_sound: the engine's output could not be linked to the recorder\n");
    return 1;
  }
  const std::vector<double> delays = tap(main, *engine, clock, recorder, taps);
  if (delays.empty()) {
    std::fprintf(stderr, "pipewire_tap_to_sound: no tap was heard\n");
    return 1;
  }
  report(delays, taps, recorder.xruns());
  return 0;
}

} // namespace

} // namespace zemtrio

int main(int argc, char** argv) { return zemtrio::run(argc > 1 ? std::atoi(argv[1]) : 100); }
