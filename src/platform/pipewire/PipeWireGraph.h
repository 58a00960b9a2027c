#pragma once

#include "platform/pipewire/PipeWireGraphSnapshot.h"
#include "platform/pipewire/PipeWireLoop.h"

#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace zemtrio {

// The server's graph, followed through its registry on the loop thread: nodes, ports, links and the default sink
// (from the "default" metadata). A burst of announcements (a device plugged in, the first listing) is taken
// whole: the snapshot is published, and onChanged called on the loop thread, 10 ms after the last of them. Sound
// cards' and bridges' ALSA card numbers are read from the objects themselves, which the registry does not list.
class PipeWireGraph {
public:
  // Under the loop's lock. Lists the graph as it is before returning (a round trip to the server).
  PipeWireGraph(PipeWireLoop& loop, std::function<void()> onChanged);
  // Under the loop's lock.
  ~PipeWireGraph();
  PipeWireGraph(const PipeWireGraph&) = delete;
  PipeWireGraph& operator=(const PipeWireGraph&) = delete;

  // Any thread.
  std::shared_ptr<const PipeWireGraphSnapshot> snapshot() const;
  // The loop thread, or under its lock: publishes what is known now, without waiting for a burst to settle.
  void publishNow() { publish(); }

private:
  // An object bound to read what the registry leaves out (a card number, the default sink).
  struct Bound {
    PipeWireGraph* graph = nullptr;
    std::uint32_t id = 0;
    pw_proxy* proxy = nullptr;
    spa_hook listener{};
  };

  static void global(void* self, std::uint32_t id, std::uint32_t permissions, const char* type, std::uint32_t version,
                     const spa_dict* props);
  static void globalRemove(void* self, std::uint32_t id);
  static void nodeInfo(void* bound, const pw_node_info* info);
  static void portInfo(void* bound, const pw_port_info* info);
  static int metadataProperty(void* bound, std::uint32_t subject, const char* key, const char* type, const char* value);
  static void settled(void* self, std::uint64_t expirations);

  void addNode(std::uint32_t id, const spa_dict& props);
  void addPort(std::uint32_t id, const spa_dict& props);
  void addLink(std::uint32_t id, const spa_dict& props);
  void bind(std::uint32_t id, const char* type, std::uint32_t version, const void* events);
  void changed();
  void publish();

  PipeWireLoop& loop_;
  std::function<void()> onChanged_;
  pw_registry* registry_ = nullptr;
  spa_hook registryListener_{};
  spa_source* settleTimer_ = nullptr;
  std::map<std::uint32_t, std::unique_ptr<Bound>> bound_;
  PipeWireGraphSnapshot current_; // the loop thread's

  mutable std::mutex mutex_;
  std::shared_ptr<const PipeWireGraphSnapshot> published_ = std::make_shared<PipeWireGraphSnapshot>();
};

} // namespace zemtrio
