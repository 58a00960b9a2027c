/*
 * Asks the server for a link between two ports and records what it answers. The constructor only
 * sends the request; the callbacks later change the state that isActive() and failed() report, so
 * an owner polls those. The destructor ends the link.
 */
#include "platform/pipewire/PipeWireLink.h"

#include "platform/pipewire/PipeWireCalls.h"

#include <string>

namespace zemtrio {

PipeWireLink::PipeWireLink(pw_core* core, std::uint32_t outputPort, std::uint32_t inputPort)
    : outputPort_(outputPort), inputPort_(inputPort) {
  const std::string output = std::to_string(outputPort);
  const std::string input = std::to_string(inputPort);
  // The items point into the two strings above, which must live until createLink returns.
  const spa_dict_item items[] = {{PW_KEY_LINK_OUTPUT_PORT, output.c_str()},
                                 {PW_KEY_LINK_INPUT_PORT, input.c_str()},
                                 {PW_KEY_OBJECT_LINGER, "false"}};
  const spa_dict props{0, static_cast<std::uint32_t>(std::size(items)), items};
  proxy_ = PipeWireCalls::createLink(core, &props);
  // Without a proxy no listener is attached, failed() is true at once and the destructor has
  // nothing to undo.
  if (proxy_ == nullptr) return;
  static const pw_proxy_events proxyEvents{.version = PW_VERSION_PROXY_EVENTS,
                                           .destroy = nullptr,
                                           .bound = nullptr,
                                           .removed = removed,
                                           .done = nullptr,
                                           .error = error};
  static const pw_link_events linkEvents{.version = PW_VERSION_LINK_EVENTS, .info = info};
  pw_proxy_add_listener(proxy_, &proxyListener_, &proxyEvents, this);
  pw_proxy_add_object_listener(proxy_, &linkListener_, &linkEvents, this);
}

PipeWireLink::~PipeWireLink() {
  if (proxy_ == nullptr) return;
  // The hooks are members of this object, so they leave the proxy's listener lists before the
  // proxy goes.
  spa_hook_remove(&linkListener_);
  spa_hook_remove(&proxyListener_);
  pw_proxy_destroy(proxy_);
}

// The loop thread.
void PipeWireLink::info(void* self, const pw_link_info* info) {
  auto& link = *static_cast<PipeWireLink*>(self);
  // Other changes also arrive here; the mask tells whether the state is among them.
  if ((info->change_mask & PW_LINK_CHANGE_MASK_STATE) != 0) link.state_ = info->state;
}

void PipeWireLink::removed(void* self) { static_cast<PipeWireLink*>(self)->removed_ = true; }

void PipeWireLink::error(void* self, int /*seq*/, int /*result*/, const char* /*message*/) {
  static_cast<PipeWireLink*>(self)->state_ = PW_LINK_STATE_ERROR;
}

} // namespace zemtrio
