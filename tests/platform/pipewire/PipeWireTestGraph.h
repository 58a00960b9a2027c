#pragma once

#include "platform/pipewire/PipeWireLoop.h"

#include <pipewire/pipewire.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// The server's graph as a test client reads and changes it, through the registry of its connection: ports by
// their full names, "<node.name>:<port.name>" as pw-link shows them, links made through the link-factory (they
// outlast their maker, as pw-link's do), and objects' properties as the server holds them. Any thread but the
// connection's loop thread; every call first makes a round trip, so that it sees the graph as the server has it.
class PipeWireTestGraph {
public:
  using Properties = std::map<std::string, std::string>;

  explicit PipeWireTestGraph(PipeWireLoop& connection);
  ~PipeWireTestGraph();
  PipeWireTestGraph(const PipeWireTestGraph&) = delete;
  PipeWireTestGraph& operator=(const PipeWireTestGraph&) = delete;

  // Links an output port to an input port, waiting for both to be there; true once PipeWire says the link is
  // active (data flows from the next cycle on) or it already was there, false when the server refuses it or
  // `seconds` pass. A link only in the registry may not carry the first cycle's data yet.
  bool connect(const std::string& output, const std::string& input, double seconds = 5);
  // Removes the links between the two; true once they are gone, false when there were none.
  bool disconnect(const std::string& output, const std::string& input, double seconds = 5);
  // The full names of the ports linked to `port`, in the order of their links.
  std::vector<std::string> linkedTo(const std::string& port);
  // The full names of the ports of the nodes of that name, in the order the server made them.
  std::vector<std::string> portsOf(const std::string& nodeName);
  // All the properties of the node (the first of that name), or the port, as its own info gives them; none when
  // it is not there.
  std::optional<Properties> nodeProperties(const std::string& nodeName);
  std::optional<Properties> portProperties(const std::string& port);

private:
  struct Global {
    std::string type;
    Properties properties;
  };

  static void global(void* self, std::uint32_t id, std::uint32_t permissions, const char* type, std::uint32_t version,
                     const spa_dict* props);
  static void globalRemove(void* self, std::uint32_t id);

  // Under the connection's lock.
  std::optional<std::uint32_t> portNamed(const std::string& fullName) const;
  std::optional<std::uint32_t> nodeNamed(const std::string& nodeName) const;
  std::string fullName(std::uint32_t port) const;
  std::vector<std::uint32_t> linksBetween(std::uint32_t output, std::uint32_t input) const;
  std::optional<Properties> infoProperties(std::uint32_t id);
  std::string property(std::uint32_t id, const std::string& key) const;
  // The object a property names by its id (a port's node, a link's ports); SPA_ID_INVALID when none.
  std::uint32_t reference(std::uint32_t id, const std::string& key) const;

  PipeWireLoop& connection_;
  pw_registry* registry_ = nullptr;
  spa_hook registryListener_{};
  std::map<std::uint32_t, Global> globals_; // the loop thread's, read under the lock
};

} // namespace zemtrio
