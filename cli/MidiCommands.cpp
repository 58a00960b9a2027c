// People commands of the MIDI platform: devices (the MIDI endpoints and the audio route Zemtrio sees) and
// monitor (every message as it arrives from every source). Both use the JACK server when one is running;
// without one they say so and list nothing.

#include "CommandLine.h"
#include "Groups.h"
#include "UsageError.h"

#include "platform/host/OpenBackend.h"
#include "platform/midi/MIDIEventListDecoder.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/QueueLabel.h"
#include "platform/runtime/SerialQueue.h"

#include <signal.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace zemtrio {

namespace {

using OrderedJson = nlohmann::ordered_json;

constexpr const char* noServer = "no JACK server is running";

void printJson(const OrderedJson& value) {
  std::cout << value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

// The backend with the executor it reports on. Whatever was posted there before the end (a notification
// handler using the backend, say) has run before the backend goes.
struct Session {
  SerialQueue events{QueueLabel::applicationIdentifier + ".cli-events"};
  std::shared_ptr<Backend> backend = openBackend(events);

  ~Session() {
    std::promise<void> drained;
    events.post([&] { drained.set_value(); });
    drained.get_future().wait();
  }
};

// Every endpoint, and whether it is a source (else a destination).
using Endpoints = std::vector<std::pair<MIDIEndpoint, bool>>;

Endpoints endpointsOf(MIDIPlatform& midi) {
  Endpoints endpoints;
  for (const MIDIEndpoint& endpoint : midi.sources()) endpoints.emplace_back(endpoint, true);
  for (const MIDIEndpoint& endpoint : midi.destinations()) endpoints.emplace_back(endpoint, false);
  return endpoints;
}

void printDevicesJson(const Endpoints& endpoints, const AudioRoute& route, bool audioServer) {
  OrderedJson list = OrderedJson::array();
  for (const auto& [endpoint, source] : endpoints)
    list.push_back({{"name", endpoint.name},
                    {"owner", endpoint.ownerName},
                    {"id", endpoint.uniqueID},
                    {"source", source},
                    {"destination", !source}});
  printJson({{"audioServer", audioServer},
             {"route", {{"description", route.description()}, {"outputs", route.outputs}, {"inputs", route.inputs}}},
             {"endpoints", list}});
}

void printDevices(const Endpoints& endpoints, const AudioRoute& route, bool audioServer) {
  std::cout << "Audio route: " << route.description() << '\n';
  if (endpoints.empty()) {
    std::cout << "MIDI endpoints: none" << (audioServer ? "" : std::string(" (") + noServer + ")") << '\n';
    return;
  }
  std::cout << "MIDI endpoints:\n";
  for (const auto& [endpoint, source] : endpoints)
    std::cout << "  " << (source ? "source      " : "destination ") << endpoint.ownerName << ':' << endpoint.name
              << "  (owner " << endpoint.ownerName << ", id " << endpoint.uniqueID << ")\n";
}

int devices(const std::vector<std::string>& args) {
  const CommandLine line(args, {}, {"--json"});
  if (!line.positional().empty()) throw UsageError("devices takes no arguments");
  const Session session;
  const Endpoints endpoints = endpointsOf(session.backend->midi());
  const AudioRoute route = session.backend->audio().route();
  const bool audioServer = !session.backend->isSimulated();
  if (line.has("--json"))
    printDevicesJson(endpoints, route, audioServer);
  else
    printDevices(endpoints, route, audioServer);
  return 0;
}

double parseSeconds(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || ptr != end || !(value > 0) || value > 1e6)
    throw UsageError("--seconds must be a positive number of seconds, not '" + text + "'");
  return value;
}

// Prints one message per line as it arrives; called on the MIDI receive thread.
class MessagePrinter {
public:
  explicit MessagePrinter(bool json) : json_(json) {}

  void print(const MIDIMessage& message) {
    const double seconds = HostClock::seconds(message.hostTime);
    std::lock_guard lock(mutex_);
    if (json_) {
      printJson({{"hostTime", message.hostTime},
                 {"seconds", seconds},
                 {"status", message.status},
                 {"data1", message.data1},
                 {"data2", message.data2},
                 {"kind", toString(message.kind())}});
      return;
    }
    char text[96];
    std::snprintf(text, sizeof text, "%14.6f  %02X %02X %02X  %s", seconds, message.status, message.data1,
                  message.data2, std::string(toString(message.kind())).c_str());
    std::cout << text << std::endl;
  }

private:
  bool json_;
  std::mutex mutex_;
};

// Listens to every source there is and every one that appears later.
class SourceListener {
public:
  // Main thread, then the events executor.
  void connectAll(MIDIPlatform& midi) {
    std::lock_guard lock(mutex_);
    for (const MIDIEndpoint& source : midi.sources())
      if (connected_.insert(source.ref).second) midi.connectSource(source.ref);
  }

private:
  std::mutex mutex_;
  std::set<MIDIEndpointRef> connected_;
};

// Waits for SIGINT (or SIGTERM), at most `seconds` when positive. The signals are blocked from the start, so
// that every thread leaves them to this wait.
class InterruptWait {
public:
  InterruptWait() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
  }

  void wait(double seconds) const {
    if (seconds <= 0) {
      int signal = 0;
      sigwait(&signals_, &signal);
      return;
    }
    const auto whole = static_cast<time_t>(seconds);
    const timespec timeout{whole, static_cast<long>((seconds - static_cast<double>(whole)) * 1e9)};
    while (sigtimedwait(&signals_, nullptr, &timeout) < 0 && errno == EINTR) {
    }
  }

private:
  sigset_t signals_{};
};

int monitor(const std::vector<std::string>& args) {
  const CommandLine line(args, {"--seconds"}, {"--json"});
  if (!line.positional().empty()) throw UsageError("monitor takes no arguments");
  const std::optional<std::string> secondsText = line.value("--seconds");
  const double seconds = secondsText ? parseSeconds(*secondsText) : 0;
  const bool json = line.has("--json");
  const InterruptWait interrupt;
  // These outlive the session, whose threads use them.
  const HostClock clock;
  MessagePrinter printer(json);
  SourceListener listener;
  const Session session;
  if (session.backend->isSimulated()) {
    std::cerr << "zemtrio-cli: " << noServer << "; nothing to monitor\n";
    return 0;
  }
  MIDIPlatform& midi = session.backend->midi();
  midi.setReceiveHandler([&](const MIDIEventList& list) {
    for (const MIDIMessage& message : MIDIEventListDecoder::decode(list, clock)) printer.print(message);
  });
  midi.setNotificationHandler([&] { listener.connectAll(midi); });
  listener.connectAll(midi);
  interrupt.wait(seconds);
  midi.setNotificationHandler(nullptr);
  return 0;
}

} // namespace

void addMidiCommands(CommandTable& commands) {
  commands["devices"] = {"devices [--json]", "The MIDI devices and audio route Zemtrio sees through JACK.", devices};
  commands["monitor"] = {"monitor [--seconds N] [--json]", "Prints the MIDI messages that arrive from every source.",
                         monitor};
}

} // namespace zemtrio
