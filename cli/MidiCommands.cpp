// People commands of the MIDI platform: devices (the MIDI endpoints, the audio route and the capture sources Zemtrio
// sees) and monitor (every message as it arrives from every source). Both use the audio server that runs (a
// running jackd, else PipeWire, or the one --server names); without one they say so and list nothing.

#include "Arguments.h"
#include "CommandLine.h"
#include "Groups.h"
#include "InterruptWait.h"
#include "LiveSession.h"
#include "UsageError.h"

#include "keyboard/DeviceScan.h"
#include "keyboard/MIDIService.h"
#include "platform/backend/KeyboardAudio.h"
#include "platform/midi/MIDIEventListDecoder.h"
#include "platform/runtime/HostClock.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace zemtrio {

namespace {

using OrderedJson = nlohmann::ordered_json;

constexpr const char* devicesHelp =
    "The keyboard's audio is the capture source of the keyboard Zemtrio chooses, of its own device (its USB audio),\n"
    "as the app's \"Keyboard audio\" setting finds it on Automatic; \"none\" when no source belongs to it. Every\n"
    "capture source the server lists follows, marked * when it is the keyboard's; record --audio-source takes one\n"
    "of their names. --json gives the same as one object.";

// Keeps each value on one line. Text that is not valid UTF-8, as a device name may be, gets
// replacement characters instead of making dump throw. The flush at the end lets a reader on a
// pipe see each message at once.
void printJson(const OrderedJson& value) {
  std::cout << value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

// Every endpoint, and whether it is a source (else a destination).
using Endpoints = std::vector<std::pair<MIDIEndpoint, bool>>;

// An endpoint the platform reports in both lists gets two entries, one for each direction.
Endpoints endpointsOf(MIDIPlatform& midi) {
  Endpoints endpoints;
  for (const MIDIEndpoint& endpoint : midi.sources()) endpoints.emplace_back(endpoint, true);
  for (const MIDIEndpoint& endpoint : midi.destinations()) endpoints.emplace_back(endpoint, false);
  return endpoints;
}

// What devices shows: the endpoints, the devices the MIDI service makes of them and the one it chooses (as the
// app would with no device picked), and the audio route.
struct DevicesView {
  Endpoints endpoints;
  DeviceScanResult scan;
  AudioRoute route;
  bool audioServer = false;
  // The server as the user knows it ("PipeWire 0.3.65", "JACK"), or why there is none.
  std::string server;
  std::vector<CaptureSource> captureSources;
  // The chosen keyboard's own source, as the automatic choice finds it.
  std::optional<CaptureSource> keyboardAudio;
};

// The keyboard's audio for the chosen keyboard, as the app would find it for the keyboard chosen, with what the server knows of the keyboard (its card).
std::optional<CaptureSource> keyboardAudioOf(const DeviceScanResult& scan, Backend& backend) {
  if (!scan.chosen) return std::nullopt;
  return backend.keyboardAudioFor({}, KeyboardIdentity{scan.chosen->name, scan.chosen->ports, std::nullopt});
}

bool isKeyboardAudio(const DevicesView& view, const CaptureSource& source) {
  return view.keyboardAudio && view.keyboardAudio->name == source.name;
}

std::string join(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Counts on the device having at least one direction: one without a source is taken to receive.
std::string abilities(const MIDIDevice& device) {
  if (device.source && device.destination) return "sends and receives";
  return device.source ? "sends" : "receives";
}

void printDevicesJson(const DevicesView& view) {
  OrderedJson endpoints = OrderedJson::array();
  for (const auto& [endpoint, source] : view.endpoints)
    endpoints.push_back({{"name", endpoint.name},
                         {"owner", endpoint.ownerName},
                         {"id", endpoint.uniqueID},
                         {"source", source},
                         {"destination", !source}});
  OrderedJson devices = OrderedJson::array();
  for (const MIDIDevice& device : view.scan.devices)
    devices.push_back({{"id", device.id},
                       {"name", device.name},
                       {"source", device.source.has_value()},
                       {"destination", device.destination.has_value()}});
  OrderedJson sources = OrderedJson::array();
  for (const CaptureSource& source : view.captureSources)
    sources.push_back({{"name", source.name},
                       {"ports", source.ports},
                       {"card", source.card ? OrderedJson(*source.card) : OrderedJson(nullptr)},
                       {"keyboardAudio", isKeyboardAudio(view, source)}});
  const AudioRoute& route = view.route;
  printJson({{"audioServer", view.audioServer},
             {"server", view.audioServer ? OrderedJson(view.server) : OrderedJson(nullptr)},
             {"route", {{"description", route.description()}, {"outputs", route.outputs}, {"inputs", route.inputs}}},
             {"endpoints", endpoints},
             {"devices", devices},
             {"connectedDevice", view.scan.chosen ? OrderedJson(view.scan.chosen->id) : OrderedJson(nullptr)},
             {"connectionMessage", MIDIService::connectionMessageFor(view.scan.chosen)},
             {"keyboardAudio", view.keyboardAudio ? OrderedJson(view.keyboardAudio->name) : OrderedJson(nullptr)},
             {"captureSources", sources}});
}

void printDevices(const DevicesView& view) {
  std::cout << "Audio server: " << view.server << '\n';
  std::cout << "Audio route: " << view.route.description() << '\n';
  std::cout << "Keyboard: " << MIDIService::connectionMessageFor(view.scan.chosen) << '\n';
  std::cout << "Keyboard audio: " << (view.keyboardAudio ? view.keyboardAudio->name : "none (MIDI only)") << '\n';
  if (view.captureSources.empty()) {
    std::cout << "Capture sources: none\n";
  } else {
    std::cout << "Capture sources (* the keyboard's audio):\n";
    for (const CaptureSource& source : view.captureSources)
      std::cout << (isKeyboardAudio(view, source) ? "* " : "  ") << source.name << "  ("
                << (source.card ? "card " + std::to_string(*source.card) + ", " : "") << join(source.ports) << ")\n";
  }
  if (view.endpoints.empty()) {
    std::cout << "MIDI endpoints: none\n";
    return;
  }
  std::cout << "MIDI devices (* the keyboard Zemtrio chooses):\n";
  for (const MIDIDevice& device : view.scan.devices)
    std::cout << (view.scan.chosen && view.scan.chosen->id == device.id ? "* " : "  ") << device.name << "  (id "
              << device.id << ", " << abilities(device) << ")\n";
  std::cout << "MIDI endpoints:\n";
  for (const auto& [endpoint, source] : view.endpoints)
    std::cout << "  " << (source ? "source      " : "destination ") << endpoint.ownerName << ':' << endpoint.name
              << "  (owner " << endpoint.ownerName << ", id " << endpoint.uniqueID << ")\n";
}

int devices(const std::vector<std::string>& args) {
  const CommandLine line(args, {"--server"}, {"--json"});
  if (!line.positional().empty()) throw UsageError("devices takes no arguments");
  const LiveSession session({.server = readServer(line)});
  MIDIPlatform& midi = session.backend->midi();
  DevicesView view;
  view.endpoints = endpointsOf(midi);
  view.scan = DeviceScan::scan(midi.sources(), midi.destinations(), std::nullopt);
  view.route = session.backend->audio().route();
  view.audioServer = !session.backend->isSimulated();
  view.server = view.audioServer ? session.backend->serverName() : "none, " + session.noServer();
  view.captureSources = session.backend->captureSources();
  view.keyboardAudio = keyboardAudioOf(view.scan, *session.backend);
  if (line.has("--json"))
    printDevicesJson(view);
  else
    printDevices(view);
  return 0;
}

// Prints one message per line as it arrives; called on the MIDI receive thread.
class MessagePrinter {
public:
  explicit MessagePrinter(bool json) : json_(json) {}

  void print(const MIDIMessage& message) {
    // Converted before the lock is taken, so the lock covers only the output.
    const double seconds = HostClock::seconds(message.hostTime);
    // Keeps the lines of two messages from mixing should calls overlap.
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
    // snprintf cuts a longer line to this size instead of writing past it. A message 90 3C 64 at
    // 12.5 seconds starts with 12.500000, padded on the left to 14 characters, then the three
    // bytes in hex and the kind.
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
    // Held over the whole pass, since the first call and a notification may run at the same time
    // on different threads.
    std::lock_guard lock(mutex_);
    // The insert succeeds only for a ref not seen before, so repeated passes over the full list
    // connect a source once.
    for (const MIDIEndpoint& source : midi.sources())
      if (connected_.insert(source.ref).second) midi.connectSource(source.ref);
  }

private:
  std::mutex mutex_;
  std::set<MIDIEndpointRef> connected_;
};

int monitor(const std::vector<std::string>& args) {
  const CommandLine line(args, {"--seconds", "--server"}, {"--json"});
  if (!line.positional().empty()) throw UsageError("monitor takes no arguments");
  const AudioServer server = readServer(line);
  const std::optional<std::string> secondsText = line.value("--seconds");
  const double seconds = secondsText ? readSeconds(*secondsText) : 0;
  const bool json = line.has("--json");
  const InterruptWait interrupt;
  // These outlive the session, whose threads use them.
  const HostClock clock;
  MessagePrinter printer(json);
  SourceListener listener;
  const LiveSession session({.server = server});
  if (session.backend->isSimulated()) {
    std::cerr << "zemtrio-cli: " << session.noServer() << "; nothing to monitor\n";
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
  commands["devices"] = {"devices [--server S] [--json]",
                         "The audio server, route and capture sources, the MIDI devices Zemtrio sees, and the keyboard "
                         "it chooses with its audio.",
                         devices, std::string(devicesHelp) + "\n\n" + LiveSession::serversHelp};
  commands["monitor"] = {"monitor [--seconds N] [--server S] [--json]", "Prints the MIDI messages that arrive from every source.",
                         monitor, LiveSession::serversHelp};
}

} // namespace zemtrio
