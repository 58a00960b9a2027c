#pragma once

#include <pipewire/link.h>
#include <pipewire/pipewire.h>

#include <cstdint>

namespace zemtrio {

// A link we made between two ports: it lasts as long as this object (the server removes a link whose maker lets it
// go, and every link of ours when our client leaves). Loop thread, or under the loop's lock.
class PipeWireLink {
public:
  PipeWireLink(pw_core* core, std::uint32_t outputPort, std::uint32_t inputPort);
  ~PipeWireLink();
  PipeWireLink(const PipeWireLink&) = delete;
  PipeWireLink& operator=(const PipeWireLink&) = delete;

  std::uint32_t outputPort() const noexcept { return outputPort_; }
  std::uint32_t inputPort() const noexcept { return inputPort_; }
  // Data flows over it (PipeWire says so once both ends run).
  bool isActive() const noexcept { return state_ == PW_LINK_STATE_ACTIVE; }
  // The server refused it (a port gone meanwhile), or took it away.
  bool failed() const noexcept { return proxy_ == nullptr || state_ == PW_LINK_STATE_ERROR || removed_; }

private:
  static void info(void* self, const pw_link_info* info);
  static void removed(void* self);
  static void error(void* self, int seq, int result, const char* message);

  std::uint32_t outputPort_;
  std::uint32_t inputPort_;
  pw_proxy* proxy_ = nullptr;
  spa_hook proxyListener_{};
  spa_hook linkListener_{};
  pw_link_state state_ = PW_LINK_STATE_INIT;
  bool removed_ = false;
};

} // namespace zemtrio
