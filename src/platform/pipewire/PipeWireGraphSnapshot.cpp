/*
 * Lookups over one snapshot of nodes, ports and links, each map keyed by global id. The pointers
 * handed out lead into the snapshot's own maps, so a caller must keep the snapshot as long as it
 * uses them. Port names are built from the owning node at each call.
 */
#include "platform/pipewire/PipeWireGraphSnapshot.h"

#include <algorithm>

namespace zemtrio {

const PipeWireGraphSnapshot::Node* PipeWireGraphSnapshot::node(std::uint32_t id) const {
  const auto found = nodes.find(id);
  return found == nodes.end() ? nullptr : &found->second;
}

const PipeWireGraphSnapshot::Port* PipeWireGraphSnapshot::port(std::uint32_t id) const {
  const auto found = ports.find(id);
  return found == ports.end() ? nullptr : &found->second;
}

std::string PipeWireGraphSnapshot::displayName(const Node& of) const {
  return of.description.empty() ? of.name : of.description;
}

std::string PipeWireGraphSnapshot::fullName(const Port& of) const {
  const Node* owner = node(of.node);
  // A port whose node is not in the map still gets a name, with nothing before the colon: ":in_1".
  return (owner != nullptr ? owner->name : std::string()) + ":" + of.name;
}

std::string PipeWireGraphSnapshot::displayName(const Port& of) const {
  const Node* owner = node(of.node);
  return (owner != nullptr ? displayName(*owner) : std::string()) + ":" + of.name;
}

std::vector<const PipeWireGraphSnapshot::Port*> PipeWireGraphSnapshot::portsOf(std::uint32_t owner, bool output,
                                                                               bool audio) const {
  std::vector<const Port*> found;
  for (const auto& [id, candidate] : ports)
    if (candidate.node == owner && candidate.output == output && (audio ? candidate.audio : candidate.midi))
      found.push_back(&candidate);
  // The map yields ports by id: ids 40 and 41 with indexes 1 and 0 come out as 41, 40. Equal
  // indexes stay in id order.
  std::stable_sort(found.begin(), found.end(), [](const Port* a, const Port* b) { return a->index < b->index; });
  return found;
}

const PipeWireGraphSnapshot::Port* PipeWireGraphSnapshot::portNamed(const std::string& name) const {
  for (const auto& [id, candidate] : ports)
    if (fullName(candidate) == name) return &candidate;
  return nullptr;
}

std::vector<const PipeWireGraphSnapshot::Port*> PipeWireGraphSnapshot::linkedTo(const Port& of) const {
  std::vector<const Port*> found;
  for (const auto& [id, link] : links) {
    // Zero marks a link that does not touch this port on its own side. For output port 5, a link 5
    // to 9 gives 9; a far end absent from the map is skipped too.
    const std::uint32_t other = of.output ? (link.outputPort == of.id ? link.inputPort : 0)
                                          : (link.inputPort == of.id ? link.outputPort : 0);
    if (const Port* linked = other != 0 ? port(other) : nullptr) found.push_back(linked);
  }
  return found;
}

} // namespace zemtrio
