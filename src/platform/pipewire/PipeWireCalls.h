#pragma once

#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>
#include <spa/control/control.h>
#include <spa/pod/iter.h>

#include <cstdint>
#include <span>

namespace zemtrio {

// PipeWire's C macros as functions: their casts are C's, and only here are they let through.
namespace PipeWireCalls {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wnull-dereference"

inline void addCoreListener(pw_core* core, spa_hook* hook, const pw_core_events* events, void* data) {
  pw_core_add_listener(core, hook, events, data);
}
inline int sync(pw_core* core, int sequence) { return pw_core_sync(core, PW_ID_CORE, sequence); }
inline pw_registry* registry(pw_core* core) { return pw_core_get_registry(core, PW_VERSION_REGISTRY, 0); }
inline void addRegistryListener(pw_registry* registry, spa_hook* hook, const pw_registry_events* events, void* data) {
  pw_registry_add_listener(registry, hook, events, data);
}
inline pw_proxy* bind(pw_registry* registry, std::uint32_t id, const char* type, std::uint32_t version) {
  return static_cast<pw_proxy*>(pw_registry_bind(registry, id, type, version, 0));
}
// Asks the server to remove an object (a link someone else made).
inline void destroyGlobal(pw_registry* registry, std::uint32_t id) { pw_registry_destroy(registry, id); }
inline pw_proxy* createLink(pw_core* core, const spa_dict* props) {
  return static_cast<pw_proxy*>(
      pw_core_create_object(core, "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, props, 0));
}

inline spa_source* addTimer(pw_loop* loop, spa_source_timer_func_t func, void* data) {
  return pw_loop_add_timer(loop, func, data);
}
// Fires once after `nanoseconds`, then every `intervalNanoseconds` (0: once); 0 and 0 disarm it.
inline void setTimer(pw_loop* loop, spa_source* timer, long nanoseconds, long intervalNanoseconds) {
  timespec value{0, nanoseconds};
  timespec interval{0, intervalNanoseconds};
  pw_loop_update_timer(loop, timer, &value, &interval, false);
}
inline spa_source* addEvent(pw_loop* loop, spa_source_event_func_t func, void* data) {
  return pw_loop_add_event(loop, func, data);
}
// Any thread, the real-time one included: one write to an eventfd.
inline void signalEvent(pw_loop* loop, spa_source* event) noexcept { pw_loop_signal_event(loop, event); }
inline void destroySource(pw_loop* loop, spa_source* source) { pw_loop_destroy_source(loop, source); }

// The MIDI messages of a control sequence, with their frame offsets. Audio thread safe.
template <typename Visit> void forEachMIDI(const spa_pod* pod, Visit&& visit) noexcept {
  if (pod == nullptr || !spa_pod_is_sequence(pod)) return;
  const auto* sequence = reinterpret_cast<const spa_pod_sequence*>(pod);
  const spa_pod_control* control = nullptr;
  SPA_POD_SEQUENCE_FOREACH(sequence, control) {
    if (control->type != SPA_CONTROL_Midi) continue;
    visit(control->offset, std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(SPA_POD_BODY(&control->value)),
                                                         SPA_POD_BODY_SIZE(&control->value)));
  }
}

#pragma GCC diagnostic pop

} // namespace PipeWireCalls

} // namespace zemtrio
