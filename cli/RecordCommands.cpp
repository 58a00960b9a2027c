// People command "record": the looper on the live keyboard. A count-in on the click, recording from the first
// note, to a fixed length or until Ctrl-C; then the chords bar by bar (or the loop record as JSON), a MIDI file, and
// the loop saved where the app finds it, with the keyboard's sound as its stem when asked for.

#include "Arguments.h"
#include "CommandLine.h"
#include "Groups.h"
#include "InterruptWait.h"
#include "LiveSession.h"
#include "LoopBars.h"
#include "RecordJob.h"
#include "SavedLoopWriter.h"
#include "UsageError.h"

#include "keyboard/MIDIService.h"
#include "codec/LoopJson.h"
#include "loops/LoopLimits.h"
#include "looper/MIDILooper.h"
#include "playback/NativeAudioEngine.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/QueueLabel.h"
#include "sampler/SampleResources.h"
#include "store/StoreError.h"
#include "store/StoreFiles.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace zemtrio {

namespace {

using Phase = LooperTransportState::Phase;

// How often the command looks whether the server is still there.
constexpr double serverWatchInterval = 0.1;
// The first scan of the keyboards has published by then: the click knows whether the keyboard plays it.
constexpr double firstScanWait = 0.3;
// How long the panic at the end may take to leave.
constexpr auto longestDrain = std::chrono::seconds(2);

// What the looper is doing, for a person: on stderr, redrawn in place on a terminal.
class RecordView {
public:
  // What an announcement is about: each says its news once, however the others come between.
  enum class Topic { keyboard, audio };

  void show(const MIDILooper& looper) {
    const std::string text = line(looper);
    if (text == shown_) return;
    shown_ = text;
    if (terminal_) {
      std::cerr << "\r\033[K" << text << std::flush;
    } else if (!text.empty() && (looper.transport().phase != Phase::recording || !recordingShown_)) {
      recordingShown_ = looper.transport().phase == Phase::recording;
      std::cerr << text << std::endl;
    }
  }

  void announce(Topic topic, const std::string& message) {
    std::string& last = announced_[static_cast<std::size_t>(topic)];
    if (message == last) return;
    last = message;
    finish();
    std::cerr << message << std::endl;
  }

  // The terminal's cursor leaves the status line.
  void finish() {
    if (terminal_ && !shown_.empty()) std::cerr << std::endl;
    shown_.clear();
  }

private:
  static std::string line(const MIDILooper& looper) {
    switch (looper.transport().phase) {
    case Phase::countingIn:
      return "count-in " + std::to_string(looper.transport().remainingBeats);
    case Phase::armed:
      return "armed: recording starts with the first note";
    case Phase::recording: {
      char text[48];
      std::snprintf(text, sizeof text, "recording %.1f s", looper.playhead());
      return text;
    }
    case Phase::processing:
      return "processing";
    default:
      return {};
    }
  }

  bool terminal_ = isatty(STDERR_FILENO) == 1;
  std::string shown_;
  std::array<std::string, 2> announced_;
  bool recordingShown_ = false;
};

// One recording on the main loop, however it ends: at its length, on a signal, or when the server goes. The main
// thread.
class Recording {
public:
  Recording(const RecordJob& job, KeyboardAudioChoice keyboardAudio, const InterruptWait& interrupt, MainLoop& main,
            const LiveSession& session, const Clock& clock)
      : job_(job), keyboardAudio_(std::move(keyboardAudio)), interrupt_(interrupt), main_(main), session_(session),
        engine_(NativeAudioEngine::make(*session.backend, EngineSamples::fromFolder(SampleResources::directory()),
                                        {main, progressionQueue_, previewQueue_}, clock)),
        service_(MIDIService::make(session.backend->midi(), main, stateQueue_, clock)),
        looper_(MIDILooper::make(*service_, *engine_, main, loopMIDIQueue_, clock)) {}

  int run() {
    engine_->start();
    looper_->setBpm(job_.bpm);
    looper_->setMeter(job_.meter);
    looper_->setCountInEnabled(job_.countIn);
    looper_->setRecordingLength(job_.length);
    const auto showing = looper_->changed().subscribe([this] { looperChanged(); });
    const auto announcing = service_->changed().subscribe([this] {
      view_.announce(RecordView::Topic::keyboard, service_->connectionMessage());
      if (job_.audio) followTheKeyboard();
    });
    service_->setOnMessage([this](const MIDIMessage& message) {
      main_.post([looper = std::weak_ptr(looper_), message] {
        if (const auto strong = looper.lock()) strong->receive(message);
      });
    });
    service_->refreshEndpoints();
    if (job_.audio) prepareAudio();
    main_.postAfter(firstScanWait, [this] {
      if (service_->devices().empty()) view_.announce(RecordView::Topic::keyboard, service_->connectionMessage());
      scanned_ = true;
      startWhenReady();
    });
    watching_ = main_.postRepeating({.firstDelay = serverWatchInterval, .interval = serverWatchInterval},
                                    [this] { watchServer(); });
    std::thread waiter([this] {
      interrupt_.wait(0);
      main_.post([this] { interrupted(); });
    });
    main_.run();
    InterruptWait::wake();
    waiter.join();
    return exitCode_;
  }

private:
  // Why recording has not begun, and what the user can do.
  std::string waitingForAudio() const {
    if (!job_.connectPorts)
      return "waiting for the keyboard's sound: join its capture source to Zemtrio:in_1 and Zemtrio:in_2";
    if (keyboardAudio_.mode == KeyboardAudioChoice::Mode::source)
      return "waiting for the sound of " + keyboardAudio_.source;
    return "waiting for the keyboard's sound: no capture source belongs to the keyboard (name one with --audio-source; "
           "zemtrio-cli devices lists them)";
  }

  // The backend joins our inputs to the keyboard's own sound (or to the source named) for the keyboard chosen now,
  // as the app's settings do; without joining, the user's own join of it counts.
  void followTheKeyboard() {
    const std::optional<MIDIDevice>& device = service_->connectedDevice();
    std::optional<KeyboardIdentity> keyboard;
    if (device) keyboard = KeyboardIdentity{device->name, device->ports, std::nullopt};
    if (toldTheBackend_ && keyboard == toldKeyboard_) return;
    toldTheBackend_ = true;
    toldKeyboard_ = keyboard;
    session_.backend->setKeyboardAudio(keyboardAudio_, keyboard);
  }

  // The stems go to the store the loop is saved in. Recording starts once the keyboard's sound comes in.
  void prepareAudio() {
    followTheKeyboard();
    engine_->prepareLoopAudio({std::filesystem::temp_directory_path(), StoreFiles().directory()});
    audioWatch_ = engine_->loopAudio().changed().subscribe([this] {
      const LoopAudioCapture& capture = engine_->loopAudio();
      if (capture.hasUSBAudioInput())
        view_.announce(RecordView::Topic::audio, "recording the sound of " + capture.audioInputDescription());
      if (!recordingStarted_) main_.post([this] { startWhenReady(); });
    });
  }

  // Once the keyboards are known, and with --audio once the keyboard's sound comes in.
  void startWhenReady() {
    if (!scanned_ || recordingStarted_) return;
    if (job_.audio && !engine_->hasUSBAudioInput()) {
      view_.announce(RecordView::Topic::audio, waitingForAudio());
      return;
    }
    recordingStarted_ = true;
    looper_->recordTapped();
  }

  void looperChanged() {
    view_.show(*looper_);
    const Phase phase = looper_->transport().phase;
    // The take is kept but not played back: the looper's stop while processing keeps it paused.
    if (phase == Phase::processing && !processing_) {
      processing_ = true;
      main_.post([this] { looper_->stopPlayback(); });
    }
    if (processing_ && phase == Phase::idle && looper_->currentLoop() && !finished_) {
      finished_ = true;
      main_.post([this] { finish(*looper_->currentLoop()); });
    }
  }

  // Ctrl-C ends the recording there; before the first note nothing was recorded.
  void interrupted() {
    const Phase phase = looper_->transport().phase;
    if (phase == Phase::recording)
      looper_->recordTapped();
    else if (!processing_)
      end(1, "nothing was recorded");
  }

  void watchServer() {
    if (!session_.lostTheServer()) return;
    watching_.cancel();
    lostServer_ = true;
    if (looper_->transport().phase == Phase::recording)
      looper_->stopPlayback();
    else if (!processing_)
      end(1, "the audio server stopped; nothing was recorded");
  }

  // The take, as the user asked for it: quantized, printed, written, saved. What is printed first is never lost to a
  // failure after it.
  void finish(SavedLoop loop) {
    if (job_.quantizeDivision) {
      looper_->previewQuantization(1, *job_.quantizeDivision);
      looper_->applyQuantization();
      loop = *looper_->currentLoop();
    }
    if (job_.saveName) loop.name = *job_.saveName;
    view_.finish();
    if (looper_->captureErrorMessage()) std::cerr << "zemtrio-cli: " << *looper_->captureErrorMessage() << '\n';
    if (job_.json)
      std::cout << toJson(loop).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    else
      LoopBars::print(loop, "recorded", job_.barSeconds());
    try {
      if (job_.out) {
        StoreFiles::writeMIDIFile(loop, *job_.out);
        if (!job_.json) std::cout << "wrote " << job_.out->string() << '\n';
      }
      if (job_.saveName) {
        SavedLoopWriter::add(loop);
        if (!job_.json) std::cout << "saved \"" << loop.name << "\" as " << loop.id.text() << '\n';
        for (const AudioStemReference& stem : loop.audioStems.value_or(std::vector<AudioStemReference>{}))
          if (!job_.json) std::cout << "audio " << stem.relativeFilename << '\n';
      }
    } catch (...) {
      end(1, StoreError::fromCurrentException().what());
      return;
    }
    if (lostServer_)
      end(1, "the audio server stopped; the recording ended there");
    else
      end(0);
  }

  void end(int code, const std::string& message = {}) {
    if (ended_) return;
    ended_ = true;
    watching_.cancel();
    looper_->stopPlayback();
    view_.finish();
    drainMIDI();
    if (!message.empty()) std::cerr << "zemtrio-cli: " << message << '\n';
    exitCode_ = code;
    main_.quit();
  }

  // The panic of the stop reaches the keyboard before the client closes.
  void drainMIDI() {
    MIDIPlatform& midi = session_.backend->midi();
    const auto giveUp = std::chrono::steady_clock::now() + longestDrain;
    while (!midi.isDrained() && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  const RecordJob& job_;
  const KeyboardAudioChoice keyboardAudio_;
  const InterruptWait& interrupt_;
  MainLoop& main_;
  const LiveSession& session_;
  SerialQueue progressionQueue_{QueueLabel::progression};
  SerialQueue previewQueue_{QueueLabel::ukulelePreview};
  SerialQueue stateQueue_{QueueLabel::applicationIdentifier + ".midi-state"};
  SerialQueue loopMIDIQueue_{QueueLabel::loopMIDI};
  std::shared_ptr<NativeAudioEngine> engine_;
  std::shared_ptr<MIDIService> service_;
  std::shared_ptr<MIDILooper> looper_;
  RecordView view_;
  TaskHandle watching_;
  ChangeSignal::Subscription audioWatch_;
  bool toldTheBackend_ = false;
  std::optional<KeyboardIdentity> toldKeyboard_;
  bool scanned_ = false;
  bool recordingStarted_ = false;
  bool processing_ = false;
  bool finished_ = false;
  bool lostServer_ = false;
  bool ended_ = false;
  int exitCode_ = 0;
};

// The keyboard's own sound, or the source the user named among those present.
KeyboardAudioChoice keyboardAudioOf(const RecordJob& job, const LiveSession& session) {
  if (!job.audioSource) return {};
  return {KeyboardAudioChoice::Mode::source, session.namedCaptureSource(*job.audioSource).name};
}

int record(const std::vector<std::string>& args) {
  const RecordJob job = RecordJob::read(args);
  const InterruptWait interrupt;
  // Everything below lives on this thread, the main one; the session's threads post to `main`.
  const HostClock clock;
  MainLoop main;
  const LiveSession session({.server = job.server, .serverName = {}, .connectPorts = job.connectPorts});
  if (session.backend->isSimulated()) {
    std::cerr << "zemtrio-cli: " << session.noServer() << "; there is nothing to record from\n";
    return 1;
  }
  return Recording(job, keyboardAudioOf(job, session), interrupt, main, session, clock).run();
}

} // namespace

void addRecordCommands(CommandTable& commands) {
  const std::string recordDetails =
      std::string(
          "--audio records the keyboard's own sound: the capture source of the keyboard's own device (a digital\n"
          "piano's USB audio), joined to Zemtrio's inputs, as the app's \"Keyboard audio\" setting does on\n"
          "Automatic; a microphone or another program is never recorded. --audio-source NAME records the capture\n"
          "source of that name (a part of it will do) instead; zemtrio-cli devices lists them. Recording starts\n"
          "once the sound comes in. With --no-connect nothing is joined: join the source to Zemtrio's inputs\n"
          "yourself (a patchbay, jack_connect or pw-link).\n\n") +
      LiveSession::serversHelp;
  commands["record"] = {"record [--bpm N] [--meter 3/4|4/4|6/8] [--no-count-in] [--bars N | --seconds N] "
                        "[--audio [--audio-source NAME]] [--quantize 1/4|1/8|1/8t|1/16|1/16t|1/32] [--save NAME] "
                        "[--out FILE.mid] [--no-connect] [--server S] [--json]",
                        "Records a loop from the keyboard: a bar of count-in, then from the first note for N bars "
                        "(or seconds), or until Ctrl-C; prints its chords bar by bar. --audio records the keyboard's "
                        "sound too and saves it with the loop.",
                        record, recordDetails};
}

} // namespace zemtrio
