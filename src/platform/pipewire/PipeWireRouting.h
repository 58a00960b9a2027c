#pragma once

#include "platform/audio/AudioRoute.h"
#include "platform/backend/CaptureSource.h"
#include "platform/backend/KeyboardAudio.h"
#include "platform/midi/MIDIEndpoint.h"
#include "platform/pipewire/PipeWireGraphSnapshot.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zemtrio {

// What our node plays on, records and is linked to, read from a snapshot of the graph: pure functions, so that
// the policies are tested without a server.
namespace PipeWireRouting {

using Snapshot = PipeWireGraphSnapshot;
// (output port, input port) by global id.
using PortPairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The sink our outputs play on, as a sound card's default device would: the default sink the session manager
// names, else the sink with the highest session priority, then driver priority; none without a sink.
const Snapshot::Node* playbackSink(const Snapshot& graph, std::uint32_t ourNode);
// Our outputs to the sink's playback ports, one to one in order (a mono sink takes both).
PortPairs outputsTo(const Snapshot& graph, std::uint32_t ourNode, const Snapshot::Node& sink);
// A capture source's ports to our inputs, one to one in order (a mono source feeds both).
PortPairs sourceToInputs(const Snapshot& graph, std::uint32_t ourNode, const CaptureSource& source);
// Every sound our inputs could record, in the order of the nodes: a source's capture ports, a sink's monitor ports
// ("Monitor of" the sink), another program's outputs; our own node's are not.
std::vector<CaptureSource> captureSources(const Snapshot& graph, std::uint32_t ourNode);
// The ALSA card of the keyboard's MIDI ports, where the bridge says.
std::optional<int> cardOf(const Snapshot& graph, const KeyboardIdentity& keyboard);
// Where our ports are linked (by anyone), which of those are playback devices, and whether the keyboard's audio
// source (the one chosen) reaches our inputs.
AudioRoute route(const Snapshot& graph, std::uint32_t ourNode, const std::optional<CaptureSource>& keyboardAudio);
// Another node's MIDI port as an endpoint: owned by the device a bridge names in it, else by its node.
MIDIEndpoint midiEndpoint(const Snapshot& graph, const Snapshot::Port& port, MIDIEndpointRef ref);

} // namespace PipeWireRouting

} // namespace zemtrio
