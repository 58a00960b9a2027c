// Tap to sound on a private jackd (dummy driver, 256 frames at 48 kHz, run as it comes): the app's audio engine, in
// this process on the real piano samples, plays a note as a tap on the keyboard does (playNote on its main queue,
// the host time noted just before). A recorder joined to the engine's outputs finds the note's first non-silent
// frame, and JACK's own frame-to-time conversion gives that frame's host time. The delay between the two, in
// periods; goal <= 2. Each tap falls anywhere within a period, after the last note has died away. Without real-time
// scheduling a busy machine runs some cycles late, after the time JACK gives them: a note then sounds in a frame
// dated before its tap (a negative delay). Nothing is asserted.
// Run: ZEMTRIO_PREFIX=build/x build/x/bench/tap_to_sound [taps (100)]

#include "JackProbeClient.h"
#include "JackRecorder.h"
#include "JackTestServer.h"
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

constexpr double periodNanoseconds = 1e9 * JackTestServer::periodFrames / JackTestServer::sampleRate;
// Long enough for the note (cut after 0.2 s) and the pause before the next.
constexpr double recordedSecondsPerTap = 1;

bool isSilent(const JackRecorder& recorder, std::size_t frame) {
  return std::ranges::all_of(recorder.audio(), [&](const std::vector<float>& channel) { return channel[frame] == 0; });
}

// The last period recorded is silent.
bool hasDiedAway(const JackRecorder& recorder) {
  const std::size_t recorded = recorder.recordedFrames();
  if (recorded < recorder.periodFrames()) return false;
  for (std::size_t frame = recorded - recorder.periodFrames(); frame < recorded; ++frame)
    if (!isSilent(recorder, frame)) return false;
  return true;
}

// The first frame from `from` on that is not silent, looked for as the frames come in; none within two seconds.
std::optional<std::size_t> firstSound(const JackRecorder& recorder, std::size_t from) {
  std::size_t frame = from;
  const bool found = waitUntil(
      [&] {
        for (const std::size_t recorded = recorder.recordedFrames(); frame < recorded; ++frame)
          if (!isSilent(recorder, frame)) return true;
        return false;
      },
      2);
  return found ? std::optional(frame) : std::nullopt;
}

// Lets the next tap land anywhere within a period.
void pauseAtRandom(std::mt19937& random) {
  std::uniform_int_distribution<int> microseconds(2000, 2000 + static_cast<int>(periodNanoseconds / 1000));
  std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
}

// Runs `question` on the engine's main queue and waits for its answer.
template <typename Question> auto ask(Executor& main, Question question) {
  std::promise<decltype(question())> answer;
  main.post([&] { answer.set_value(question()); });
  return answer.get_future().get();
}

struct Delays {
  std::vector<double> all;    // in periods, sorted
  std::vector<double> steady; // of the taps during which the server reported no xrun
};

// Taps on `main`, each once the last note has died away and anywhere within a period.
Delays tap(Executor& main, NativeAudioEngine& engine, const Clock& clock, JackRecorder& recorder,
           const JackProbeClient& watcher, int taps) {
  std::mt19937 random(42);
  Delays delays;
  for (int count = 0; count < taps && waitUntil([&] { return hasDiedAway(recorder); }); ++count) {
    pauseAtRandom(random);
    const int xruns = watcher.xruns();
    const std::size_t from = recorder.recordedFrames();
    const std::uint64_t tapped = ask(main, [&] {
      const std::uint64_t now = clock.nowHostTime();
      engine.playNote(60, 100, 0.2);
      return now;
    });
    const std::optional<std::size_t> sounded = firstSound(recorder, from);
    if (!sounded) continue;
    recorder.measureClock();
    const auto heard = static_cast<double>(recorder.hostTimeOf(static_cast<std::int64_t>(*sounded)));
    delays.all.push_back((heard - static_cast<double>(tapped)) / periodNanoseconds);
    if (watcher.xruns() == xruns) delays.steady.push_back(delays.all.back());
  }
  std::ranges::sort(delays.all);
  return delays;
}

void report(const Delays& delays, int taps, int xruns) {
  const std::vector<double>& all = delays.all;
  const auto at = [&](double fraction) { return all[static_cast<std::size_t>(fraction * double(all.size() - 1))]; };
  std::printf("jackd --no-realtime -d dummy -r %d -p %d (period %.2f ms); nproc %u\n", JackTestServer::sampleRate,
              JackTestServer::periodFrames, periodNanoseconds / 1e6, std::thread::hardware_concurrency());
  std::printf("%-34s %zu of %d\n", "taps heard", all.size(), taps);
  std::printf("%-34s %.2f periods\n", "tap to sound, median", at(0.5));
  std::printf("%-34s %.2f periods\n", "tap to sound, p95", at(0.95));
  std::printf("%-34s %.2f periods\n", "tap to sound, max", all.back());
  std::printf("%-34s %.2f periods\n", "tap to sound, min", all.front());
  std::printf("%-34s %d\n", "JACK xruns", xruns);
  if (!delays.steady.empty())
    std::printf("%-34s %.2f periods (%zu taps)\n", "max of the taps without an xrun", std::ranges::max(delays.steady),
                delays.steady.size());
}

int run(int taps) {
  JackTestServer server(JackTestServer::Mode::asIs);
  SerialQueue events{QueueLabel::applicationIdentifier + ".bench-events"};
  SerialQueue main{QueueLabel::applicationIdentifier + ".bench-main"};
  SerialQueue progression{QueueLabel::progression};
  SerialQueue preview{QueueLabel::ukulelePreview};
  const HostClock clock;
  ReconnectingBackend backend(
      events, BackendOptions{.server = AudioServer::jack, .serverName = server.name(), .connectPorts = false});
  const auto engine = NativeAudioEngine::make(backend, EngineSamples::fromFolder(SampleResources::directory()),
                                              {main, progression, preview}, clock);
  main.post([&] { engine->start(); });
  if (!waitUntil([&] { return ask(main, [&] { return engine->isReady(); }); }, 60)) {
    std::fprintf(stderr, "tap_to_sound: the piano did not load\n");
    return 1;
  }
  JackProbeClient watcher(server.name(), "xrun-watcher");
  JackRecorder recorder(server.name(), "recorder", taps * recordedSecondsPerTap + 10);
  if (!recorder.connect("Zemtrio:out_1", recorder.port("in_1")) ||
      !recorder.connect("Zemtrio:out_2", recorder.port("in_2"))) {
    std::fprintf(stderr, "tap_to_sound: the engine's outputs could not be joined to the recorder\n");
    return 1;
  }
  const Delays delays = tap(main, *engine, clock, recorder, watcher, taps);
  recorder.stop();
  if (delays.all.empty()) {
    std::fprintf(stderr, "tap_to_sound: no tap was heard\n");
    return 1;
  }
  report(delays, taps, watcher.xruns());
  return 0;
}

} // namespace

} // namespace zemtrio

int main(int argc, char** argv) { return zemtrio::run(argc > 1 ? std::atoi(argv[1]) : 100); }
