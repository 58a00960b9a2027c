/*
 * Works out from one graph snapshot which ports to link and what our node is already linked to.
 * Nothing is kept between calls and no link is made here: the pairing functions return port ids
 * for the caller to act on. Capture sources and keyboards hold full port names rather than ids, so
 * they are looked up again in whichever snapshot is passed.
 */
#include "platform/pipewire/PipeWireRouting.h"

#include "platform/backend/ServerPortName.h"

#include <algorithm>
#include <string_view>

namespace zemtrio {

namespace PipeWireRouting {

namespace {

using Port = Snapshot::Port;
using Node = Snapshot::Node;

bool isClass(const Node& node, std::string_view prefix) { return node.mediaClass.starts_with(prefix); }

// Either sign is enough: a port marked physical counts even when its node is not in the snapshot.
bool isPlaybackDevice(const Snapshot& graph, const Port& port) {
  const Node* node = graph.node(port.node);
  return port.physical || (node != nullptr && (isClass(*node, "Audio/Sink") || isClass(*node, "Audio/Duplex")));
}

// A sink's monitor gives what is played into it; a source's or a program's outputs what they make.
std::vector<const Port*> soundOf(const Snapshot& graph, const Node& node) {
  std::vector<const Port*> ports = graph.portsOf(node.id, true, true);
  const bool sink = isClass(node, "Audio/Sink");
  // Keeps monitor ports on a sink and drops them on other nodes.
  std::erase_if(ports, [sink](const Port* port) { return port->monitor != sink; });
  return ports;
}

// The driving side gets one pair per port, and the other side's last port is reused once it runs
// out. Outputs 10 and 11 driving a lone input 20 give (10,20) and (11,20); driving eight inputs,
// they leave the last six unlinked.
PortPairs oneToOne(const std::vector<const Port*>& from, const std::vector<const Port*>& to, bool fromDrives) {
  PortPairs pairs;
  const std::vector<const Port*>& many = fromDrives ? from : to;
  const std::vector<const Port*>& few = fromDrives ? to : from;
  // With no port to pair with, few.size() - 1 would wrap around and the index below would run past
  // the end.
  if (few.empty()) return pairs;
  for (std::size_t i = 0; i < many.size(); ++i) {
    const Port* other = few[std::min(i, few.size() - 1)];
    pairs.emplace_back(fromDrives ? many[i]->id : other->id, fromDrives ? other->id : many[i]->id);
  }
  return pairs;
}

void addOnce(const std::string& name, std::vector<std::string>& into) {
  if (std::find(into.begin(), into.end(), name) == into.end()) into.push_back(name);
}

} // namespace

// The result points into the snapshot, so it must not be used after the snapshot is gone.
const Node* playbackSink(const Snapshot& graph, std::uint32_t ourNode) {
  const Node* best = nullptr;
  for (const auto& [id, node] : graph.nodes) {
    if (id == ourNode || !isClass(node, "Audio/Sink")) continue;
    // A default name that matches no sink here leaves the choice to the priorities.
    if (!graph.defaultSink.empty() && node.name == graph.defaultSink) return &node;
    // Strict comparisons keep the earlier node when both priorities are equal.
    if (best == nullptr || node.prioritySession > best->prioritySession ||
        (node.prioritySession == best->prioritySession && node.priorityDriver > best->priorityDriver))
      best = &node;
  }
  return best;
}

PortPairs outputsTo(const Snapshot& graph, std::uint32_t ourNode, const Node& sink) {
  std::vector<const Port*> playback = graph.portsOf(sink.id, false, true);
  return oneToOne(graph.portsOf(ourNode, true, true), playback, true);
}

PortPairs sourceToInputs(const Snapshot& graph, std::uint32_t ourNode, const CaptureSource& source) {
  std::vector<const Port*> ports;
  // Names without a port are skipped and later ones move up: if the first of two is gone, the
  // second feeds every input.
  for (const std::string& name : source.ports)
    if (const Port* port = graph.portNamed(name)) ports.push_back(port);
  return oneToOne(ports, graph.portsOf(ourNode, false, true), false);
}

std::vector<CaptureSource> captureSources(const Snapshot& graph, std::uint32_t ourNode) {
  std::vector<CaptureSource> sources;
  for (const auto& [id, node] : graph.nodes) {
    if (id == ourNode) continue;
    const std::vector<const Port*> ports = soundOf(graph, node);
    // Nodes without sound to record are not offered.
    if (ports.empty()) continue;
    const bool monitor = isClass(node, "Audio/Sink");
    CaptureSource source{(monitor ? "Monitor of " : "") + graph.displayName(node), {}, node.card, monitor};
    for (const Port* port : ports) source.ports.push_back(graph.fullName(*port));
    sources.push_back(std::move(source));
  }
  return sources;
}

std::optional<int> cardOf(const Snapshot& graph, const KeyboardIdentity& keyboard) {
  for (const std::string& name : keyboard.ports)
    if (const Port* port = graph.portNamed(name); port != nullptr && port->card) return port->card;
  return std::nullopt;
}

// Names are added once, in the order first met, so a stereo pair linked to one device lists it
// once. A single link from one of the keyboard source's ports is enough to report its audio as
// heard.
AudioRoute route(const Snapshot& graph, std::uint32_t ourNode, const std::optional<CaptureSource>& keyboardAudio) {
  AudioRoute route;
  for (const Port* ours : graph.portsOf(ourNode, true, true))
    for (const Port* other : graph.linkedTo(*ours)) {
      addOnce(graph.displayName(*other), route.outputs);
      if (isPlaybackDevice(graph, *other)) addOnce(graph.displayName(*other), route.playbackDevices);
    }
  bool hearsKeyboard = false;
  for (const Port* ours : graph.portsOf(ourNode, false, true))
    for (const Port* other : graph.linkedTo(*ours)) {
      addOnce(graph.displayName(*other), route.inputs);
      if (keyboardAudio)
        hearsKeyboard = hearsKeyboard || std::find(keyboardAudio->ports.begin(), keyboardAudio->ports.end(),
                                                   graph.fullName(*other)) != keyboardAudio->ports.end();
    }
  if (hearsKeyboard) route.keyboardAudio = keyboardAudio->name;
  return route;
}

MIDIEndpoint midiEndpoint(const Snapshot& graph, const Port& port, MIDIEndpointRef ref) {
  const ServerPortName split = ServerPortName::of(graph.displayName(port));
  return MIDIEndpoint::make(ref, split.owner, split.endpoint, graph.fullName(port), port.physical);
}

} // namespace PipeWireRouting

} // namespace zemtrio
