#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// The server's graph as its registry announced it: the nodes, their ports and the links between them, and the
// default sink a session manager names. A value: the loop thread makes a new one at each change, anyone reads it.
struct PipeWireGraphSnapshot {
  struct Node {
    std::uint32_t id = 0;
    std::string name;        // node.name, as pw-link names the node
    std::string description; // node.description, else node.nick: what a user reads
    std::string mediaClass;  // "Audio/Sink", "Audio/Source", "Midi/Bridge", "Stream/Output/Audio" ...
    int prioritySession = 0;
    int priorityDriver = 0;
    std::optional<int> card; // api.alsa.card of a sound card's node
  };
  struct Port {
    std::uint32_t id = 0;
    std::uint32_t node = 0;
    std::uint32_t index = 0; // port.id: the order of the node's ports
    std::string name;        // port.name
    bool output = false;
    bool midi = false;
    bool audio = false;
    bool physical = false;
    bool monitor = false;
    std::optional<int> card; // api.alsa.card of a bridged MIDI port
  };
  struct Link {
    std::uint32_t id = 0;
    std::uint32_t outputPort = 0;
    std::uint32_t inputPort = 0;
  };

  std::map<std::uint32_t, Node> nodes;
  std::map<std::uint32_t, Port> ports;
  std::map<std::uint32_t, Link> links;
  // node.name of the default sink; empty when none is set.
  std::string defaultSink;

  const Node* node(std::uint32_t id) const;
  const Port* port(std::uint32_t id) const;
  // The node's description, else its name, as a user (and PipeWire's JACK) names it.
  std::string displayName(const Node& node) const;
  // "node.name:port.name", as pw-link and a patchbay name the port.
  std::string fullName(const Port& port) const;
  // "description:port.name", as a user reads it (and PipeWire's JACK names it).
  std::string displayName(const Port& port) const;
  // The node's ports of one kind and direction, in their order.
  std::vector<const Port*> portsOf(std::uint32_t node, bool output, bool audio) const;
  // The port named "node.name:port.name"; none when it is not there.
  const Port* portNamed(const std::string& fullName) const;
  // What the port is linked to, in the order of the links.
  std::vector<const Port*> linkedTo(const Port& port) const;
};

} // namespace zemtrio
