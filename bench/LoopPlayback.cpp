// A four-layer loop played by the looper to a keyboard on a private jackd (dummy driver, 256 frames at 48 kHz, run
// as it comes): where its messages arrive against their stamps, and the CPU it takes. The looper sends through the
// MIDI service and the JACK MIDI platform to a recorder's MIDI input; every note's stamp (kept by a platform in
// between) is compared with the host time of the frame at which the recorder received it. Goal: 0 frames. CPU: the
// time the looper's main thread and its sending queue run per second of playback (goal below 1 % of one core), and
// that of JACK's MIDI thread and of the whole process (with the JACK clients' cycles, the recorder's included). With
// `busy`, the main thread is blocked as a slow window blocks it: 50, 100, 150, 200 or 250 ms in turn, 100 ms apart;
// the goal stays 0 frames (none later than the server's period). Nothing is asserted.
// Run: ZEMTRIO_PREFIX=build/x build/x/bench/loop_playback [seconds (30)] [busy]

#include "JackRecorder.h"
#include "JackTestServer.h"
#include "platform/midi/StampKeepingMIDIPlatform.h"
#include "StampedNote.h"
#include "ThreadCPU.h"
#include "looper/MIDILooper.h"
#include "platform/WaitUntil.h"
#include "platform/jack/JackBackend.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/QueueLabel.h"
#include "platform/runtime/SerialQueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <future>
#include <thread>

namespace zemtrio {

namespace {

// The looper's side of the engine, silent: the loop is MIDI only.
class SilentLoopAudio final : public LoopAudioManaging {
public:
  bool hasUSBAudioInput() const override { return false; }
  void armCapture(const Uuid&, const Uuid&, CaptureStart) override {}
  void beginCapture(std::uint64_t) override {}
  void cancelCapture() override {}
  void finishCapture(double, CaptureCompletion) override {}
  void startLoopPlayback(const SavedLoop&, double) override {}
  void stopLoopPlayback() override {}
  void playClick(bool, double) override {}
  void stopClicks() override {}
  void stopInstrumentSound() override {}
};

TimedMIDIEvent event(double time, std::uint8_t status, int note, int velocity) {
  return {Uuid::random(), time, status, static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(velocity)};
}

// Eight bars at 120 (16 s): chords on channel 1, a bass on 2, eighth notes on 3, sixteenths on 4.
SavedLoop fourLayers() {
  SavedLoop loop;
  loop.id = Uuid::random();
  loop.duration = 16;
  const struct {
    std::uint8_t channel;
    double step;
    int note;
  } parts[] = {{0, 2.0, 60}, {1, 1.0, 36}, {2, 0.25, 72}, {3, 0.125, 84}};
  for (const auto& part : parts) {
    LoopLayer layer;
    layer.id = Uuid::random();
    layer.name = part.channel == 0 ? "Base" : "Overdub " + std::to_string(part.channel);
    layer.isBase = part.channel == 0;
    for (double time = 0; time < loop.duration; time += part.step) {
      const int note = part.note + static_cast<int>(time / part.step) % 12;
      layer.events.push_back(event(time, 0x90 | part.channel, note, 80));
      layer.events.push_back(event(time + part.step * 0.8, 0x80 | part.channel, note, 0));
    }
    loop.layers.push_back(std::move(layer));
  }
  return loop;
}

// Blocks `main` again and again until destroyed: 50 to 250 ms, then 100 ms free. Its own thread posts each block
// once the last one is over, so that blocks never pile up.
class MainThreadLoad {
public:
  explicit MainThreadLoad(Executor& main)
      : thread_([this, &main] {
          for (int block = 0; !stopping_; block = (block + 1) % 5) {
            std::promise<void> over;
            main.post([&over, block] {
              std::this_thread::sleep_for(std::chrono::milliseconds(50 * (block + 1)));
              over.set_value();
            });
            over.get_future().wait();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }
        }) {}
  ~MainThreadLoad() {
    stopping_ = true;
    thread_.join();
  }
  MainThreadLoad(const MainThreadLoad&) = delete;
  MainThreadLoad& operator=(const MainThreadLoad&) = delete;

private:
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

int run(double seconds, bool busy) {
  JackTestServer server(JackTestServer::Mode::asIs);
  SerialQueue events{QueueLabel::applicationIdentifier + ".bench-events"};
  const std::shared_ptr<JackBackend> backend =
      JackBackend::open(events, {.serverName = server.name(), .connectPorts = false});
  if (!backend) {
    std::fprintf(stderr, "loop_playback: could not join %s\n", server.name().c_str());
    return 1;
  }
  // A keyboard that only receives, as a sound module would: the looper plays to it.
  JackRecorder recorder(server.name(), "Loop Keyboard", seconds + 10, JackRecorder::Ports::recordOnly,
                        MIDIPortLook::keyboard);
  StampKeepingMIDIPlatform stamps(events, backend->midi());
  const HostClock clock;
  SerialQueue main{QueueLabel::applicationIdentifier + ".bench-main"};
  SerialQueue loopMIDI{QueueLabel::applicationIdentifier + ".bench-loop-midi"};
  SerialQueue stateQueue{QueueLabel::applicationIdentifier + ".midi-state"};
  SilentLoopAudio audio;
  const auto service = MIDIService::make(stamps, main, stateQueue, clock);
  const auto looper = MIDILooper::make(*service, audio, main, loopMIDI, clock);
  const auto onMain = [&](auto action) {
    std::promise<decltype(action())> answer;
    main.post([&] { answer.set_value(action()); });
    return answer.get_future().get();
  };
  service->refreshEndpoints();
  const bool found = waitUntil([&] {
    return onMain([&] { return service->connectedDevice() && service->connectedDevice()->name == recorder.name(); });
  });
  if (!found) {
    std::fprintf(stderr, "loop_playback: the recorder did not appear as a keyboard\n");
    return 1;
  }
  // The panic joins our output to the recorder before the first notes.
  onMain([&] {
    service->panic();
    looper->replaceCurrentLoop(fourLayers());
    return 0;
  });
  waitUntil([&] { return backend->midi().isDrained(); });

  const std::map<std::string, double> cpuBefore = cpuSecondsByThread();
  onMain([&] {
    looper->playPauseTapped();
    return 0;
  });
  std::optional<MainThreadLoad> load;
  if (busy) load.emplace(main);
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
       std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(100)))
    recorder.measureClock();
  load.reset();
  std::map<std::string, double> cpu = cpuSecondsSince(cpuBefore);
  onMain([&] {
    looper->stopPlayback();
    return 0;
  });
  waitUntil([&] { return backend->midi().isDrained(); });
  recorder.stop();

  const std::vector<StampedNote> arrived = recorder.notes();
  std::vector<StampedNote> sent = stampedNotes(stamps.sent());
  // Notes sent for after the stop never sound (the stop's panic drops them).
  sent.resize(std::min(sent.size(), arrived.size()));
  const std::optional<std::vector<double>> errors = errorsInFrames(arrived, sent);
  if (!errors || errors->empty()) {
    std::fprintf(stderr, "loop_playback: %s\n", errors ? "no note arrived" : "the notes arrived out of order");
    return 1;
  }
  // The notes due at the very moment play is pressed cannot leave ahead of their stamp: reported apart.
  std::size_t atStart = 0;
  while (atStart < sent.size() && sent[atStart].timeStamp == sent.front().timeStamp) ++atStart;
  std::printf("%-32s %zu, %.0f frames late at most\n", "notes due as play is pressed", atStart,
              *std::max_element(errors->begin(), errors->begin() + static_cast<std::ptrdiff_t>(atStart)));
  const std::vector<double> later(errors->begin() + static_cast<std::ptrdiff_t>(atStart), errors->end());
  char what[160];
  std::snprintf(what, sizeof what, "a 4-layer loop of 16 s, %.0f s%s; those after the start", seconds,
                busy ? ", the main thread blocked 50-250 ms, 100 ms apart" : "");
  reportStampErrors(later, sent.size() - atStart, arrived.size() - atStart,
                    "jackd --no-realtime -d dummy -r 48000 -p 256", what, recorder.xruns());
  const auto share = [&](const std::string& name) { return 100 * cpu[name] / seconds; };
  std::printf("%-32s %zu\n", "later than a period (256 frames)",
              static_cast<std::size_t>(std::ranges::count_if(later, [](double error) { return error > 256; })));
  std::printf("%-32s %.2f %% of one core\n", "CPU of the looper (main thread)", share("bench-main"));
  std::printf("%-32s %.2f %% of one core\n", "CPU of the looper's sending", share("bench-loop-midi"));
  std::printf("%-32s %.2f %% of one core\n", "CPU of JACK's MIDI thread", share("jack-midi"));
  std::printf("%-32s %.2f %% of one core (with both JACK clients' cycles)\n", "CPU of this process", share(""));
  return 0;
}

} // namespace

} // namespace zemtrio

int main(int argc, char** argv) {
  return zemtrio::run(argc > 1 ? std::atof(argv[1]) : 30, argc > 2 && std::string(argv[2]) == "busy");
}
