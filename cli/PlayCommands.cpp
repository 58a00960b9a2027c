// People command "play": plays a progression live, through our sampler to the JACK outputs or as time-stamped
// MIDI to a device's own sound, showing the bar and the sounding notes as they change.

#include "Arguments.h"
#include "CommandLine.h"
#include "Groups.h"
#include "InterruptWait.h"
#include "LiveSession.h"
#include "PlayStatus.h"
#include "UsageError.h"

#include "keyboard/MIDIService.h"
#include "playback/NativeAudioEngine.h"
#include "playback/ProgressionMIDITransport.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/QueueLabel.h"
#include "progression/ProgressionSequence.h"
#include "sampler/NoteEnvelope.h"
#include "sampler/SampleResources.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <thread>

namespace zemtrio {

namespace {

constexpr int mostBars = 10'000;
// How often the command looks whether the server is still there.
constexpr double serverWatchInterval = 0.1;
// The sound starts 50 ms after the transport's start, which runs a moment after it is asked for on its queue;
// the ports close a little after the last note's release, so that a slow server plays it out.
constexpr double endMargin = 0.05 + 0.25;
// The fade takes 20 ms on the transport's queue.
constexpr double fadeWait = 0.05;
// How long the panic at the end may take to leave.
constexpr auto longestDrain = std::chrono::seconds(2);

struct PlayJob {
  ProgressionPlaybackSnapshot snapshot;
  int bars = 0;
  std::optional<std::string> midiOut;
  bool json = false;
  bool connectPorts = true;
  AudioServer server = AudioServer::automatic;

  // From the start of playback to the end of the last bar, or of the last note's release when that is later
  // (a note may be held past its bar). The bars are planned here once more: planning is cheap.
  double seconds() const {
    struct LastRelease final : ProgressionNoteSink {
      double end = 0;
      void schedule(const std::vector<ProgressionPlaybackNotePlan>& plans, double barStart) override {
        for (const ProgressionPlaybackNotePlan& plan : plans)
          if (plan.offset < plan.endOffset) end = std::max(end, barStart + plan.endOffset);
      }
    } last;
    ProgressionSequence sequence(snapshot);
    while (sequence.barNumber() < bars) sequence.prepare(sequence.nextBarStart(), last);
    const NoteEnvelope envelope = snapshot.instrument == Instrument::ukulele ? NoteEnvelope::ukulele()
                                                                                   : NoteEnvelope::piano();
    return std::max(sequence.nextBarStart(), last.end + (midiOut ? 0 : envelope.release));
  }
};

PlayJob readJob(const std::vector<std::string>& args) {
  const CommandLine line(args,
                         {"--instrument", "--style", "--ukulele-style", "--bpm", "--bars", "--difficulty",
                          "--solo-loop", "--seed", "--key", "--mode", "--midi-out", "--server"},
                         {"--melody", "--no-accompaniment", "--no-connect", "--json"});
  PlayJob job;
  job.snapshot = readPlaybackSnapshot(line);
  job.bars = line.intValue("--bars", static_cast<int>(job.snapshot.steps.size()));
  if (job.bars < 1 || job.bars > mostBars)
    throw UsageError("--bars must be 1-" + std::to_string(mostBars) + ", not " + std::to_string(job.bars));
  job.midiOut = line.value("--midi-out");
  if (job.midiOut && job.snapshot.instrument == Instrument::ukulele)
    throw UsageError("--midi-out plays the piano part; leave out --instrument ukulele");
  job.json = line.has("--json");
  job.connectPorts = !line.has("--no-connect");
  job.server = readServer(line);
  return job;
}

// Shows each reported position on the main thread: one JSON line, or a status line redrawn in place on a
// terminal (a line per change elsewhere). Silent bars after the last one played are not shown.
class PlayView {
public:
  PlayView(const PlayJob& job, const Clock& clock)
      : snapshot_(job.snapshot), bars_(job.bars), json_(job.json), terminal_(isatty(STDOUT_FILENO) == 1),
        clock_(clock) {}

  void show(const ProgressionPosition& position) {
    if (!lastBarIndex_ || position.barIndex != *lastBarIndex_) ++barsShown_;
    lastBarIndex_ = position.barIndex;
    if (barsShown_ > bars_) return;
    if (json_) {
      const auto line = PlayStatus::json(position, snapshot_, HostClock::seconds(clock_.nowHostTime()));
      std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    } else if (terminal_) {
      std::cout << "\r\033[K" << PlayStatus::line(position, snapshot_) << std::flush;
      shownOnTerminal_ = true;
    } else {
      std::cout << PlayStatus::line(position, snapshot_) << std::endl;
    }
  }

  // The terminal's cursor leaves the status line.
  void finish() const {
    if (shownOnTerminal_) std::cout << std::endl;
  }

private:
  const ProgressionPlaybackSnapshot& snapshot_;
  int bars_;
  std::optional<int> lastBarIndex_;
  int barsShown_ = 0;
  bool json_;
  bool terminal_;
  const Clock& clock_;
  bool shownOnTerminal_ = false;
};

// One playback on the main loop, however it ends: at its length, on a signal, on a failure or when the server
// goes. The main thread.
class Playback {
public:
  Playback(const PlayJob& job, const InterruptWait& interrupt, MainLoop& main, const LiveSession& session,
           const Clock& clock)
      : job_(job), interrupt_(interrupt), main_(main), session_(session), view_(job, clock) {}
  virtual ~Playback() = default;

  // Runs until the end; the exit code.
  int run() {
    watching_ = main_.postRepeating({.firstDelay = serverWatchInterval, .interval = serverWatchInterval}, [this] {
      if (session_.lostTheServer()) end(1, "the audio server stopped; playback ended");
    });
    main_.post([this] { begin(); });
    std::thread waiter([this] {
      interrupt_.wait(0);
      main_.post([this] { end(0, {}, true); });
    });
    main_.run();
    InterruptWait::wake();
    waiter.join();
    return exitCode_;
  }

protected:
  virtual void begin() = 0;
  // Stops the sound: faded (or with a panic) when interrupted, else the tail has already died away.
  virtual void halt(bool interrupted) = 0;

  // The sound has started: it ends by itself after the job's length.
  void started() {
    main_.postAfter(job_.seconds() + endMargin, [this] { end(0); });
  }
  void show(const ProgressionPosition& position) { view_.show(position); }

  void end(int code, const std::string& message = {}, bool interrupted = false) {
    if (ended_) return;
    ended_ = true;
    watching_.cancel();
    halt(interrupted);
    view_.finish();
    if (!message.empty()) std::cerr << "zemtrio-cli: " << message << '\n';
    exitCode_ = code;
    main_.postAfter(interrupted ? fadeWait : 0, [this] { main_.quit(); });
  }

  const PlayJob& job_;
  const InterruptWait& interrupt_;
  MainLoop& main_;
  const LiveSession& session_;

private:
  PlayView view_;
  TaskHandle watching_;
  bool ended_ = false;
  int exitCode_ = 0;
};

// Through our sampler to the JACK outputs, once the piano (or ukulele) is loaded.
class AudioPlayback final : public Playback {
public:
  AudioPlayback(const PlayJob& job, const InterruptWait& interrupt, MainLoop& main, const LiveSession& session,
                const Clock& clock)
      : Playback(job, interrupt, main, session, clock),
        engine_(NativeAudioEngine::make(*session.backend, EngineSamples::fromFolder(SampleResources::directory()),
                                        {main, progressionQueue_, previewQueue_}, clock)) {}

private:
  void begin() override {
    engine_->prepareProgression(job_.snapshot.instrument, [this](const std::optional<PlatformError>& error) {
      if (error) {
        end(1, PlayStatus::endedBecause(error->localizedDescription()));
        return;
      }
      transport_ = engine_->progressionTransport();
      transport_->start(
          job_.snapshot,
          [this](const ProgressionPosition& position) { main_.post([this, position] { show(position); }); },
          [this](const std::string& reason) {
            main_.post([this, reason] { end(1, PlayStatus::endedBecause(reason)); });
          },
          {job_.bars});
      started();
    });
  }

  void halt(bool interrupted) override {
    if (transport_) transport_->stop(interrupted);
  }

  SerialQueue progressionQueue_{QueueLabel::progression};
  SerialQueue previewQueue_{QueueLabel::ukulelePreview};
  std::shared_ptr<NativeAudioEngine> engine_;
  std::shared_ptr<ProgressionAudioTransport> transport_;
};

// As time-stamped MIDI to a device, on channel 1; a panic at the end leaves nothing sounding.
class MIDIPlayback final : public Playback {
public:
  MIDIPlayback(const PlayJob& job, const InterruptWait& interrupt, MainLoop& main, const LiveSession& session,
               const Clock& clock, MIDIEndpointRef destination)
      : Playback(job, interrupt, main, session, clock), destination_(destination),
        transport_(ProgressionMIDITransport::make(queue_, clock)) {}

private:
  // The panic first also joins our MIDI output to the device, which takes a round trip to the server: the first
  // notes would otherwise wait for it.
  void begin() override {
    panic();
    transport_
        ->start(job_.snapshot, {session_.backend->midi(), destination_},
                [this](const ProgressionPosition& position) { main_.post([this, position] { show(position); }); },
                {job_.bars})
        .wait();
    started();
  }

  void halt(bool) override {
    transport_->stop().wait();
    panic();
  }

  // Sustain off, all sound off and all notes off on every channel, and the wait until they have left.
  void panic() {
    MIDIPlatform& midi = session_.backend->midi();
    MIDIPacketList messages;
    for (const MIDIMessage& message : MIDIService::panicMessages())
      messages.push_back({0, {message.status, message.data1, message.data2}});
    midi.send(destination_, messages);
    const auto giveUp = std::chrono::steady_clock::now() + longestDrain;
    while (!midi.isDrained() && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  SerialQueue queue_{QueueLabel::progressionMIDI};
  MIDIEndpointRef destination_;
  std::shared_ptr<ProgressionMIDITransport> transport_;
};

int play(const std::vector<std::string>& args) {
  const PlayJob job = readJob(args);
  const InterruptWait interrupt;
  // Everything below lives on this thread, the main one; the session's threads post to `main`.
  const HostClock clock;
  MainLoop main;
  const LiveSession session({.server = job.server, .serverName = {}, .connectPorts = job.connectPorts});
  if (session.backend->isSimulated()) {
    std::cerr << "zemtrio-cli: " << session.noServer() << "; there is nothing to play on\n";
    return 1;
  }
  if (!job.midiOut) return AudioPlayback(job, interrupt, main, session, clock).run();
  const MIDIDevice device = session.namedDevice(*job.midiOut);
  if (!device.destination) throw UsageError(device.name + " receives no MIDI: there is nothing to play on");
  return MIDIPlayback(job, interrupt, main, session, clock, *device.destination).run();
}

} // namespace

void addPlayCommands(CommandTable& commands) {
  commands["play"] = {"play [--instrument piano|ukulele] [--style S] [--ukulele-style S] [--bpm N] [--bars N] "
                      "[--melody] [--no-accompaniment] [--difficulty D] [--solo-loop L] [--seed N] "
                      "[--key TONIC --mode major|minor] [--midi-out DEVICE] [--no-connect] [--server S] [--json] CHORD...",
                      "Plays the progression live: through the audio server's outputs, or on a MIDI device's own "
                      "sound.",
                      play, LiveSession::serversHelp};
}

} // namespace zemtrio
