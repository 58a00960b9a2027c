// People commands of the live keyboard: listen (the chord held on the keyboard, as the app's listener names it; with
// --keep, what was played kept, and the last phrase saved as a loop on request) and panic (silences a keyboard with
// a stuck note). Both use the JACK server when one is running.

#include "Arguments.h"
#include "CommandLine.h"
#include "Groups.h"
#include "InterruptWait.h"
#include "KeepRequests.h"
#include "ListenStatus.h"
#include "LiveSession.h"
#include "LoopBars.h"
#include "SavedLoopWriter.h"
#include "UsageError.h"

#include "codec/LoopJson.h"
#include "looper/MIDILooper.h"
#include "loops/KeyboardHistory.h"
#include "loops/PhraseKeeping.h"
#include "store/StoreError.h"

#include "keyboard/DeviceScan.h"
#include "keyboard/ListenEngine.h"
#include "keyboard/MIDIService.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/QueueLabel.h"

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <thread>

namespace zemtrio {

namespace {

using OrderedJson = nlohmann::ordered_json;

// The app's candidate lifetime: the chord stays this long after the hands leave the keys.
constexpr double candidateLifetime = 3;
// The tempo of a kept phrase with no steady beat, as the looper's own.
constexpr double keptTempo = 120;
// How long panic waits for its messages to leave before the client closes.
constexpr auto longestDrain = std::chrono::seconds(2);

// Shows each change of the listener once, on the main thread: one JSON line, or a status line redrawn in place on
// a terminal (a line per change elsewhere). The connection message goes to stderr whenever it changes.
class ListenView {
public:
  ListenView(bool json, const Clock& clock) : json_(json), terminal_(isatty(STDOUT_FILENO) == 1), clock_(clock) {}

  void show(const ListenEngine& listener) {
    Shown now{listener.physicallyHeldMIDIs(), listener.candidate(), listener.candidateMIDIs()};
    if (now == shown_) return;
    shown_ = std::move(now);
    if (json_) {
      const OrderedJson line = ListenStatus::json(listener, HostClock::seconds(clock_.nowHostTime()));
      std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    } else if (terminal_) {
      std::cout << "\r\033[K" << ListenStatus::line(listener) << std::flush;
    } else {
      std::cout << ListenStatus::line(listener) << std::endl;
    }
  }

  void announce(const std::string& connectionMessage) {
    if (connectionMessage == announced_) return;
    announced_ = connectionMessage;
    std::cerr << connectionMessage << std::endl;
  }

  // The terminal's cursor leaves the status line.
  void finish() const {
    if (terminal_ && !json_) std::cout << std::endl;
  }

private:
  struct Shown {
    std::set<int> held;
    std::optional<DetectedChord> candidate;
    std::vector<int> candidateMIDIs;
    bool operator==(const Shown&) const = default;
  };

  bool json_;
  bool terminal_;
  const Clock& clock_;
  Shown shown_;
  std::string announced_;
};

// The last phrase of what was kept, as a new loop in the user's saved loops (under the store's lock): its id, tempo
// and chords bar by bar on stdout (the loop record as one JSON line with --json). Main thread.
void keepLastPhrase(const KeyboardHistory& kept, const Clock& clock, bool json) {
  const std::optional<KeptPhrase> phrase = PhraseKeeping::keep(kept, clock.nowSeconds(), PhraseChoice::lastPhrase,
                                                               keptTempo, MusicalMeter::fourFour,
                                                               MIDILooper::defaultLoopName());
  if (!phrase) {
    std::cerr << "zemtrio-cli: nothing played to keep\n";
    return;
  }
  const SavedLoop& loop = phrase->loop;
  try {
    SavedLoopWriter::add(loop);
  } catch (...) {
    std::cerr << "zemtrio-cli: the phrase was not kept: " << StoreError::fromCurrentException().what() << '\n';
    return;
  }
  if (json) {
    const OrderedJson record{{"kept", toJson(loop)}};
    std::cout << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    return;
  }
  std::cout << "\r\033[K" << "kept " << loop.id.text() << (phrase->tempoFound ? "" : " (no steady beat: 120 bpm)")
            << '\n';
  LoopBars::print(loop, "kept", 60 / loop.bpm * quarterNotesPerBar(loop.meter));
}

int listen(const std::vector<std::string>& args) {
  const CommandLine line(args, {"--seconds", "--key", "--device", "--server"}, {"--json", "--keep"});
  if (!line.positional().empty()) throw UsageError("listen takes no arguments");
  const std::optional<std::string> secondsText = line.value("--seconds");
  const double seconds = secondsText ? readSeconds(*secondsText) : 0;
  const std::string keyTonic = readTonic(line.value("--key").value_or("C"));
  const bool keeping = line.has("--keep");
  const InterruptWait interrupt;
  // Everything below lives on this thread, the main one; the session's threads post to `main`.
  const HostClock clock;
  MainLoop main;
  // Before the session's threads start (it blocks SIGUSR1), and gone before `main`, which its threads post to.
  KeepRequests keepRequests;
  const LiveSession session({.server = readServer(line)});
  if (session.backend->isSimulated()) {
    std::cerr << "zemtrio-cli: " << session.noServer() << "; nothing to listen to\n";
    return 0;
  }
  MIDIPlatform& midi = session.backend->midi();
  const std::optional<std::string> deviceName = line.value("--device");
  const std::optional<MIDIDevice> picked = deviceName ? std::optional(session.namedDevice(*deviceName)) : std::nullopt;
  if (picked && !picked->source) throw UsageError(picked->name + " sends no MIDI: there is nothing to listen to");

  ListenEngine listener(candidateLifetime, main, clock);
  listener.enabled = true;
  listener.keyTonic = keyTonic;
  ListenView view(line.has("--json"), clock);
  SerialQueue stateQueue(QueueLabel::applicationIdentifier + ".midi-state");
  const auto service = MIDIService::make(midi, main, stateQueue, clock);
  const auto showing = listener.changed().subscribe([&] { view.show(listener); });
  const auto announcing = service->changed().subscribe([&] { view.announce(service->connectionMessage()); });
  KeyboardHistory kept;
  service->setOnMessage([&main, &listener, &kept, &clock, keeping](const MIDIMessage& message) {
    main.post([&listener, &kept, &clock, keeping, message] {
      listener.receive(message);
      const double played = message.hostTime == 0 ? clock.nowSeconds() : HostClock::seconds(message.hostTime);
      if (keeping) kept.append({played, message.status, message.data1, message.data2});
    });
  });
  service->setOnConnectionChange([&listener](const std::optional<MIDIDevice>&) { listener.resetTransientState(); });
  if (picked) service->setPreferredUniqueID(picked->id);
  service->refreshEndpoints();

  if (keeping) keepRequests.start([&] { main.post([&] { keepLastPhrase(kept, clock, line.has("--json")); }); });
  std::thread waiter([&] {
    interrupt.wait(seconds);
    main.quit();
  });
  main.run();
  waiter.join();
  view.finish();
  return 0;
}

int panic(const std::vector<std::string>& args) {
  const CommandLine line(args, {"--device", "--server"}, {});
  if (!line.positional().empty()) throw UsageError("panic takes no arguments");
  const HostClock clock;
  MainLoop main;
  const LiveSession session({.server = readServer(line)});
  if (session.backend->isSimulated()) {
    std::cerr << "zemtrio-cli: " << session.noServer() << "; no keyboard to silence\n";
    return 1;
  }
  MIDIPlatform& midi = session.backend->midi();
  const std::optional<std::string> deviceName = line.value("--device");
  const std::optional<MIDIDevice> target =
      deviceName ? std::optional(session.namedDevice(*deviceName))
                 : DeviceScan::scan(midi.sources(), midi.destinations(), std::nullopt).chosen;
  if (!target || !target->destination) {
    std::cerr << "zemtrio-cli: "
              << (target ? target->name + " receives no MIDI" : std::string(MIDIService::noKeyboard) + " to silence")
              << '\n';
    return 1;
  }
  SerialQueue stateQueue(QueueLabel::applicationIdentifier + ".midi-state");
  const auto service = MIDIService::make(midi, main, stateQueue, clock);
  service->panic(*target->destination);
  const auto giveUp = std::chrono::steady_clock::now() + longestDrain;
  while (!midi.isDrained() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (!midi.isDrained()) {
    std::cerr << "zemtrio-cli: " << target->name << " did not take the messages in time\n";
    return 1;
  }
  std::cout << "Sent sustain off, all sound off and all notes off on every channel to " << target->name << '\n';
  return 0;
}

} // namespace

void addKeyboardCommands(CommandTable& commands) {
  commands["listen"] = {"listen [--seconds N] [--key TONIC] [--device NAME] [--server S] [--json] [--keep]",
                        "Names the chord held on the keyboard, live; it stays 3 seconds after the keys are released. "
                        "--keep keeps the last 10 minutes played: k (or SIGUSR1) saves the last phrase as a loop, "
                        "with its tempo and chords.",
                        listen, LiveSession::serversHelp};
  commands["panic"] = {"panic [--device NAME] [--server S]",
                       "Sends sustain off, all sound off and all notes off on every channel to the keyboard.", panic,
                       LiveSession::serversHelp};
}

} // namespace zemtrio
