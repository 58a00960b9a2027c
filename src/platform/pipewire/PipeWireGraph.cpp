/*
 * Keeps a working copy of the server's nodes, ports, links and default sink, and hands it to other
 * threads as immutable snapshots. Registry callbacks edit the working copy, which no mutex guards
 * because it belongs to the loop thread, and re-arm a one-shot timer. When the timer fires, the
 * copy is published under the mutex and the owner is told. Some details are not in the registry's
 * announcement, so those objects are bound as well, and their info or property events complete the
 * entry already stored.
 */
#include "platform/pipewire/PipeWireGraph.h"

#include "platform/pipewire/PipeWireCalls.h"

#include <spa/utils/json.h>

#include <charconv>
#include <cstring>
#include <string_view>

namespace zemtrio {

namespace {

// Quiet time, 10 ms, needed after the last change before a snapshot goes out. Changes at 0, 6 and
// 12 ms give one snapshot at about 22 ms; changes that keep coming closer together than this keep
// postponing it.
constexpr long settleNanoseconds = 10'000'000;

// A missing key and an empty value look the same to the caller. The view points into the
// dictionary, so whatever outlives the callback must be copied into a string.
std::string_view lookup(const spa_dict& props, const char* key) {
  const char* value = spa_dict_lookup(&props, key);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

bool isTrue(const spa_dict& props, const char* key) { return lookup(props, key) == "true" || lookup(props, key) == "1"; }

// The whole text must be a decimal number that fits an int: "12" gives 12, while "12a", an empty
// text and an overflowing one give nothing.
std::optional<int> number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Returns 0 for "no such object": a property that is missing, malformed, zero or negative ends up
// there.
std::uint32_t globalId(const spa_dict& props, const char* key) {
  const std::optional<int> value = number(lookup(props, key));
  return value && *value > 0 ? static_cast<std::uint32_t>(*value) : 0;
}

// The "name" of a metadata value such as {"name":"alsa_output.usb-..."}; empty when there is none.
std::string nameInJson(const char* value) {
  if (value == nullptr) return {};
  spa_json document;
  spa_json object;
  spa_json_init(&document, value, std::strlen(value));
  if (spa_json_enter_object(&document, &object) <= 0) return {};
  char key[64];
  char name[1024];
  while (spa_json_get_string(&object, key, sizeof key) > 0) {
    if (std::strcmp(key, "name") == 0) return spa_json_get_string(&object, name, sizeof name) > 0 ? name : "";
    const char* skipped = nullptr;
    // Keys and values alternate, so the value of a key we don't want has to be stepped over, or it
    // would be read as the next key.
    if (spa_json_next(&object, &skipped) <= 0) break;
  }
  return {};
}

} // namespace

PipeWireGraph::PipeWireGraph(PipeWireLoop& loop, std::function<void()> onChanged)
    : loop_(loop), onChanged_(std::move(onChanged)) {
  static const pw_registry_events events{.version = PW_VERSION_REGISTRY_EVENTS,
                                         .global = PipeWireGraph::global,
                                         .global_remove = PipeWireGraph::globalRemove};
  // The timer must exist before the listener is added, since the registry handlers arm it.
  settleTimer_ = PipeWireCalls::addTimer(loop_.loop(), settled, this);
  registry_ = PipeWireCalls::registry(loop_.core());
  PipeWireCalls::addRegistryListener(registry_, &registryListener_, &events, this);
  loop_.sync(2);
  loop_.sync(2); // the bound objects' first info follows their binding
  // Published directly rather than through the timer, so that snapshot() has the initial graph as
  // soon as the constructor returns.
  publish();
}

// Each hook comes off before its proxy is destroyed, and the timer goes last because the handlers
// arm it. PipeWireBackend resets this object while holding the loop's lock.
PipeWireGraph::~PipeWireGraph() {
  for (auto& [id, object] : bound_) {
    spa_hook_remove(&object->listener);
    pw_proxy_destroy(object->proxy);
  }
  spa_hook_remove(&registryListener_);
  pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
  PipeWireCalls::destroySource(loop_.loop(), settleTimer_);
}

// The mutex covers only the copying of the pointer; the snapshot a caller holds stays as it is
// when a newer one is published.
std::shared_ptr<const PipeWireGraphSnapshot> PipeWireGraph::snapshot() const {
  std::lock_guard lock(mutex_);
  return published_;
}

// The loop thread.
void PipeWireGraph::global(void* self, std::uint32_t id, std::uint32_t /*permissions*/, const char* type,
                           std::uint32_t /*version*/, const spa_dict* props) {
  auto& graph = *static_cast<PipeWireGraph*>(self);
  if (props == nullptr) return;
  if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
    graph.addNode(id, *props);
  } else if (std::strcmp(type, PW_TYPE_INTERFACE_Port) == 0) {
    graph.addPort(id, *props);
  } else if (std::strcmp(type, PW_TYPE_INTERFACE_Link) == 0) {
    graph.addLink(id, *props);
  } else if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0 && lookup(*props, PW_KEY_METADATA_NAME) == "default") {
    // The event table is static because the listener keeps a pointer to it, not a copy.
    static const pw_metadata_events events{.version = PW_VERSION_METADATA_EVENTS, .property = metadataProperty};
    graph.bind(id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, &events);
  }
}

void PipeWireGraph::globalRemove(void* self, std::uint32_t id) {
  auto& graph = *static_cast<PipeWireGraph*>(self);
  if (const auto found = graph.bound_.find(id); found != graph.bound_.end()) {
    spa_hook_remove(&found->second->listener);
    pw_proxy_destroy(found->second->proxy);
    graph.bound_.erase(found);
  }
  // The removal gives only an id, not the kind of object, so it is erased from all three maps;
  // where it is absent nothing happens.
  graph.current_.nodes.erase(id);
  graph.current_.ports.erase(id);
  graph.current_.links.erase(id);
  graph.changed();
}

// Sound cards and bridges carry their ALSA card only in their own properties.
void PipeWireGraph::addNode(std::uint32_t id, const spa_dict& props) {
  PipeWireGraphSnapshot::Node node;
  node.id = id;
  node.name = lookup(props, PW_KEY_NODE_NAME);
  node.description = lookup(props, PW_KEY_NODE_DESCRIPTION);
  if (node.description.empty()) node.description = lookup(props, PW_KEY_NODE_NICK);
  node.mediaClass = lookup(props, PW_KEY_MEDIA_CLASS);
  node.prioritySession = number(lookup(props, PW_KEY_PRIORITY_SESSION)).value_or(0);
  node.priorityDriver = number(lookup(props, PW_KEY_PRIORITY_DRIVER)).value_or(0);
  current_.nodes[id] = std::move(node);
  // The node is stored before it is bound, because nodeInfo looks it up by id. "Audio/Sink" is
  // bound, "Stream/Output/Audio" is not.
  if (current_.nodes[id].mediaClass.starts_with("Audio/")) {
    static const pw_node_events events{.version = PW_VERSION_NODE_EVENTS, .info = nodeInfo, .param = nullptr};
    bind(id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, &events);
  }
  changed();
}

void PipeWireGraph::addPort(std::uint32_t id, const spa_dict& props) {
  PipeWireGraphSnapshot::Port port;
  port.id = id;
  port.node = globalId(props, PW_KEY_NODE_ID);
  port.index = static_cast<std::uint32_t>(number(lookup(props, PW_KEY_PORT_ID)).value_or(0));
  port.name = lookup(props, PW_KEY_PORT_NAME);
  port.output = lookup(props, PW_KEY_PORT_DIRECTION) == "out";
  const std::string_view format = lookup(props, PW_KEY_FORMAT_DSP);
  // MIDI wins over audio: a port marked as control is never counted as audio, whatever its format
  // says.
  port.midi = format.find("midi") != std::string_view::npos || isTrue(props, PW_KEY_PORT_CONTROL);
  port.audio = !port.midi && format.find("audio") != std::string_view::npos;
  port.physical = isTrue(props, PW_KEY_PORT_PHYSICAL);
  port.monitor = isTrue(props, PW_KEY_PORT_MONITOR);
  current_.ports[id] = std::move(port);
  if (current_.ports[id].midi && current_.ports[id].physical) {
    static const pw_port_events events{.version = PW_VERSION_PORT_EVENTS, .info = portInfo, .param = nullptr};
    bind(id, PW_TYPE_INTERFACE_Port, PW_VERSION_PORT, &events);
  }
  changed();
}

void PipeWireGraph::addLink(std::uint32_t id, const spa_dict& props) {
  current_.links[id] = {id, globalId(props, PW_KEY_LINK_OUTPUT_PORT),
                        globalId(props, PW_KEY_LINK_INPUT_PORT)};
  changed();
}

// The listener is given the address of the Bound, which stays the same when the unique_ptr moves
// into the map. If binding fails, the object keeps just what the registry announced.
void PipeWireGraph::bind(std::uint32_t id, const char* type, std::uint32_t version, const void* events) {
  auto object = std::make_unique<Bound>();
  object->graph = this;
  object->id = id;
  object->proxy = PipeWireCalls::bind(registry_, id, type, version);
  if (object->proxy == nullptr) return;
  pw_proxy_add_object_listener(object->proxy, &object->listener, events, object.get());
  bound_[id] = std::move(object);
}

void PipeWireGraph::nodeInfo(void* bound, const pw_node_info* info) {
  auto& object = *static_cast<Bound*>(bound);
  const auto node = object.graph->current_.nodes.find(object.id);
  // An info event without properties leaves the card as it was; one whose properties lack the card
  // clears it.
  if (node == object.graph->current_.nodes.end() || info->props == nullptr) return;
  node->second.card = number(lookup(*info->props, "api.alsa.card"));
  object.graph->changed();
}

void PipeWireGraph::portInfo(void* bound, const pw_port_info* info) {
  auto& object = *static_cast<Bound*>(bound);
  const auto port = object.graph->current_.ports.find(object.id);
  if (port == object.graph->current_.ports.end() || info->props == nullptr) return;
  port->second.card = number(lookup(*info->props, "api.alsa.card"));
  object.graph->changed();
}

int PipeWireGraph::metadataProperty(void* bound, std::uint32_t subject, const char* key, const char* /*type*/,
                                    const char* value) {
  auto& graph = *static_cast<Bound*>(bound)->graph;
  // Only properties of the core itself count, and a null key means that all of them were cleared,
  // which empties the default sink too. A null value for the sink's key also leaves it empty.
  if (subject != PW_ID_CORE || (key != nullptr && std::strcmp(key, "default.audio.sink") != 0)) return 0;
  graph.current_.defaultSink = key == nullptr ? std::string() : nameInJson(value);
  graph.changed();
  return 0;
}

// The loop thread: the burst is taken whole once it has settled.
void PipeWireGraph::changed() {
  PipeWireCalls::setTimer(loop_.loop(), settleTimer_, settleNanoseconds, 0);
}

// Publishing comes first because the callback reads snapshot(), as PipeWireBackend::graphChanged
// does. The mutex is released by then, so that read cannot deadlock.
void PipeWireGraph::settled(void* self, std::uint64_t /*expirations*/) {
  auto& graph = *static_cast<PipeWireGraph*>(self);
  graph.publish();
  if (graph.onChanged_) graph.onChanged_();
}

void PipeWireGraph::publish() {
  // The copy is made before the mutex is taken, so readers wait only for a pointer to be
  // exchanged.
  auto next = std::make_shared<const PipeWireGraphSnapshot>(current_);
  std::lock_guard lock(mutex_);
  published_ = std::move(next);
}

} // namespace zemtrio
