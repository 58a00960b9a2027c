/*
 * Mirrors the server's objects in a map that registry events fill on the loop thread, and answers
 * by matching names and ids in that map. The public calls hold the connection's lock and make a
 * round trip before they read it. Making a link or reading an object's full properties also needs
 * a proxy: a listener writes the answer into a struct on the caller's stack and signals, and the
 * caller waits for it. Such listeners must be removed, still under the lock, before the struct
 * goes out of scope.
 */
#include "PipeWireTestGraph.h"

#include "platform/pipewire/PipeWireCalls.h"

#include <cstdlib>

namespace zemtrio {

namespace {

// Copies the strings, since the dictionary belongs to the event that brought it. A null dictionary
// gives an empty map.
PipeWireTestGraph::Properties propertiesOf(const spa_dict* dict) {
  PipeWireTestGraph::Properties properties;
  if (dict == nullptr) return properties;
  const spa_dict_item* item = nullptr;
  spa_dict_for_each(item, dict) {
    // An item without a key or value is skipped: a std::string cannot be made from a null pointer.
    if (item->key != nullptr && item->value != nullptr) properties[item->key] = item->value;
  }
  return properties;
}

// A node or port bound for its info, which holds all its properties (the registry announces only some).
struct BoundInfo {
  PipeWireLoop* connection = nullptr;
  // Empty until the first info arrives, which is what infoProperties waits for. An object without
  // properties still ends the wait, with an empty map.
  std::optional<PipeWireTestGraph::Properties> properties;

  // The loop thread.
  static void nodeInfo(void* self, const pw_node_info* info) { static_cast<BoundInfo*>(self)->take(info->props); }
  static void portInfo(void* self, const pw_port_info* info) { static_cast<BoundInfo*>(self)->take(info->props); }
  void take(const spa_dict* props) {
    // Stored before the signal, so that the woken waiter finds its condition met.
    properties = propertiesOf(props);
    connection->signal();
  }
};


// What the server answers to a link we asked for: an error, or how far the link got.
struct LinkRequest {
  PipeWireLoop* connection = nullptr;
  // Once set it stays set, so a later event cannot turn a refusal into a success.
  bool refused = false;
  pw_link_state state = PW_LINK_STATE_INIT;

  // The loop thread.
  static void error(void* self, int /*seq*/, int /*result*/, const char* /*message*/) {
    auto& request = *static_cast<LinkRequest*>(self);
    // An error on the proxy counts as a refusal whatever its code, so connect need not wait out
    // its time.
    request.refused = true;
    request.connection->signal();
  }
  static void info(void* self, const pw_link_info* info) {
    auto& request = *static_cast<LinkRequest*>(self);
    // The state is taken over only when the event marks it as changed; other info events leave the
    // last one standing.
    if ((info->change_mask & PW_LINK_CHANGE_MASK_STATE) != 0) request.state = info->state;
    request.refused = request.refused || info->state == PW_LINK_STATE_ERROR;
    request.connection->signal();
  }
};

} // namespace

PipeWireTestGraph::PipeWireTestGraph(PipeWireLoop& connection) : connection_(connection) {
  // Static because the hook keeps a pointer to this table, not a copy, and uses it as long as the
  // listener lives.
  static const pw_registry_events events{
      .version = PW_VERSION_REGISTRY_EVENTS, .global = global, .global_remove = globalRemove};
  // Held from the making of the registry until its listener is in place, so the loop thread cannot
  // handle the first announcements in between and lose them.
  const auto locked = connection_.lock();
  registry_ = PipeWireCalls::registry(connection_.core());
  PipeWireCalls::addRegistryListener(registry_, &registryListener_, &events, this);
  // A round trip lets the announcements of the objects already there arrive before the constructor
  // returns.
  connection_.sync(2);
}

PipeWireTestGraph::~PipeWireTestGraph() {
  // Under the lock no callback is running while the hook goes, and none can reach this object
  // afterwards. The connection is held by reference and must outlive the graph.
  const auto locked = connection_.lock();
  spa_hook_remove(&registryListener_);
  pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
}

bool PipeWireTestGraph::connect(const std::string& output, const std::string& input, double seconds) {
  const auto locked = connection_.lock();
  std::optional<std::uint32_t> from;
  std::optional<std::uint32_t> to;
  // The names are looked up anew at each wake-up, because a port may appear only after the call
  // began.
  const bool found = connection_.sync(2) && connection_.waitFor(
                                               [&] {
                                                 from = portNamed(output);
                                                 to = portNamed(input);
                                                 return from && to;
                                               },
                                               seconds);
  if (!found) return false;
  // A link already in the map counts as made, without a look at its state; a second one is not
  // asked for.
  if (!linksBetween(*from, *to).empty()) return true;

  // The items below only borrow these characters, so the strings need names that live until the
  // link is asked for.
  const std::string fromId = std::to_string(*from);
  const std::string toId = std::to_string(*to);
  const spa_dict_item items[] = {{PW_KEY_LINK_OUTPUT_PORT, fromId.c_str()},
                                 {PW_KEY_LINK_INPUT_PORT, toId.c_str()},
                                 {PW_KEY_OBJECT_LINGER, "true"}};
  const spa_dict props = SPA_DICT_INIT_ARRAY(items);
  pw_proxy* proxy = PipeWireCalls::createLink(connection_.core(), &props);
  if (proxy == nullptr) return false;
  LinkRequest request{.connection = &connection_};
  static const pw_proxy_events events{.version = PW_VERSION_PROXY_EVENTS,
                                      .destroy = nullptr,
                                      .bound = nullptr,
                                      .removed = nullptr,
                                      .done = nullptr,
                                      .error = LinkRequest::error};
  static const pw_link_events linkEvents{.version = PW_VERSION_LINK_EVENTS, .info = LinkRequest::info};
  // Two hooks, because refusals come as events of the proxy and the state as events of the link
  // itself. Both write to the same request.
  spa_hook listener{};
  spa_hook linkListener{};
  pw_proxy_add_listener(proxy, &listener, &events, &request);
  pw_proxy_add_object_listener(proxy, &linkListener, &linkEvents, &request);
  // Ends at the first of three: a refusal, the active state, or the end of the time. The second
  // test is needed since a refusal also ends the wait successfully.
  const bool made =
      connection_.waitFor([&] { return request.refused || request.state == PW_LINK_STATE_ACTIVE; }, seconds) &&
      !request.refused;
  // The hooks and the request live on this stack frame: if they stayed registered, the loop thread
  // would write into it after the return.
  spa_hook_remove(&linkListener);
  spa_hook_remove(&listener);
  pw_proxy_destroy(proxy);
  return made;
}

bool PipeWireTestGraph::disconnect(const std::string& output, const std::string& input, double seconds) {
  const auto locked = connection_.lock();
  if (!connection_.sync(2)) return false;
  // Unlike connect, this does not wait for ports to appear: an unknown name gives false at once.
  const std::optional<std::uint32_t> from = portNamed(output);
  const std::optional<std::uint32_t> to = portNamed(input);
  if (!from || !to) return false;
  const std::vector<std::uint32_t> links = linksBetween(*from, *to);
  if (links.empty()) return false;
  for (const std::uint32_t link : links) PipeWireCalls::destroyGlobal(registry_, link);
  // Destroying is only a request; the links leave the map when the server's removal events arrive,
  // so success is judged by that.
  return connection_.waitFor([&] { return linksBetween(*from, *to).empty(); }, seconds);
}

std::vector<std::string> PipeWireTestGraph::linkedTo(const std::string& port) {
  const auto locked = connection_.lock();
  std::vector<std::string> names;
  if (!connection_.sync(2)) return names;
  const std::optional<std::uint32_t> id = portNamed(port);
  if (!id) return names;
  for (const auto& [link, object] : globals_) {
    if (object.type != PW_TYPE_INTERFACE_Link) continue;
    const std::uint32_t output = reference(link, PW_KEY_LINK_OUTPUT_PORT);
    const std::uint32_t input = reference(link, PW_KEY_LINK_INPUT_PORT);
    // The port may be at either end, so both are compared and the name of the opposite end is
    // taken.
    if (output == *id) names.push_back(fullName(input));
    if (input == *id) names.push_back(fullName(output));
  }
  return names;
}

std::vector<std::string> PipeWireTestGraph::portsOf(const std::string& nodeName) {
  const auto locked = connection_.lock();
  std::vector<std::string> names;
  if (!connection_.sync(2)) return names;
  // The map is ordered by id. Ports are matched through their node's name, so nodes that share a
  // name all contribute.
  for (const auto& [id, object] : globals_)
    if (object.type == PW_TYPE_INTERFACE_Port && property(reference(id, PW_KEY_NODE_ID), PW_KEY_NODE_NAME) == nodeName)
      names.push_back(fullName(id));
  return names;
}

std::optional<PipeWireTestGraph::Properties> PipeWireTestGraph::nodeProperties(const std::string& nodeName) {
  const auto locked = connection_.lock();
  if (!connection_.sync(2)) return std::nullopt;
  const std::optional<std::uint32_t> id = nodeNamed(nodeName);
  // The mirrored properties serve only to find the id; the full set is then asked of the object
  // itself.
  return id ? infoProperties(*id) : std::nullopt;
}

std::optional<PipeWireTestGraph::Properties> PipeWireTestGraph::portProperties(const std::string& port) {
  const auto locked = connection_.lock();
  if (!connection_.sync(2)) return std::nullopt;
  const std::optional<std::uint32_t> id = portNamed(port);
  return id ? infoProperties(*id) : std::nullopt;
}

// The loop thread.
void PipeWireTestGraph::global(void* self, std::uint32_t id, std::uint32_t /*permissions*/, const char* type,
                               std::uint32_t /*version*/, const spa_dict* props) {
  auto& graph = *static_cast<PipeWireTestGraph*>(self);
  // Assigning replaces what an id held before, so an id the server uses again does not keep its
  // former object's properties.
  graph.globals_[id] = {type != nullptr ? type : "", propertiesOf(props)};
  graph.connection_.signal();
}

void PipeWireTestGraph::globalRemove(void* self, std::uint32_t id) {
  auto& graph = *static_cast<PipeWireTestGraph*>(self);
  // Ports or links that still refer to this id then find no properties for it, and their names
  // come out incomplete instead of failing.
  graph.globals_.erase(id);
  graph.connection_.signal();
}

// Walks all ports and builds each full name; of several with the same name, the one with the
// lowest id wins.
std::optional<std::uint32_t> PipeWireTestGraph::portNamed(const std::string& name) const {
  for (const auto& [id, object] : globals_)
    if (object.type == PW_TYPE_INTERFACE_Port && fullName(id) == name) return id;
  return std::nullopt;
}

std::optional<std::uint32_t> PipeWireTestGraph::nodeNamed(const std::string& nodeName) const {
  for (const auto& [id, object] : globals_)
    if (object.type == PW_TYPE_INTERFACE_Node && property(id, PW_KEY_NODE_NAME) == nodeName) return id;
  return std::nullopt;
}

// Goes from the port to its node's id and from there to the node's name. If the node is not in the
// map, that part is empty and the result is ":" and the port's name.
std::string PipeWireTestGraph::fullName(std::uint32_t port) const {
  return property(reference(port, PW_KEY_NODE_ID), PW_KEY_NODE_NAME) + ":" + property(port, PW_KEY_PORT_NAME);
}

// Direction matters: with the two ids swapped nothing is found.
std::vector<std::uint32_t> PipeWireTestGraph::linksBetween(std::uint32_t output, std::uint32_t input) const {
  std::vector<std::uint32_t> links;
  for (const auto& [id, object] : globals_)
    if (object.type == PW_TYPE_INTERFACE_Link && reference(id, PW_KEY_LINK_OUTPUT_PORT) == output &&
        reference(id, PW_KEY_LINK_INPUT_PORT) == input)
      links.push_back(id);
  return links;
}

// The id must be in the map, or at() throws; callers have just looked it up under the same lock.
// Whatever is not a node is bound as a port.
std::optional<PipeWireTestGraph::Properties> PipeWireTestGraph::infoProperties(std::uint32_t id) {
  const std::string& type = globals_.at(id).type;
  // Worked out before the wait below: the type refers into the map, from which a removal event may
  // erase the object meanwhile.
  const bool node = type == PW_TYPE_INTERFACE_Node;
  pw_proxy* proxy = PipeWireCalls::bind(registry_, id, type.c_str(), node ? PW_VERSION_NODE : PW_VERSION_PORT);
  if (proxy == nullptr) return std::nullopt;
  BoundInfo bound{.connection = &connection_, .properties = std::nullopt};
  static const pw_node_events nodeEvents{
      .version = PW_VERSION_NODE_EVENTS, .info = BoundInfo::nodeInfo, .param = nullptr};
  static const pw_port_events portEvents{
      .version = PW_VERSION_PORT_EVENTS, .info = BoundInfo::portInfo, .param = nullptr};
  spa_hook listener{};
  // The two event tables have different types, so one is cast to a plain pointer to give the
  // choice a common type.
  pw_proxy_add_object_listener(proxy, &listener, node ? static_cast<const void*>(&nodeEvents) : &portEvents, &bound);
  // The result can be ignored: if the time runs out, the properties are still unset and the caller
  // gets none.
  connection_.waitFor([&] { return bound.properties.has_value(); }, 2);
  spa_hook_remove(&listener);
  pw_proxy_destroy(proxy);
  return bound.properties;
}

// An unknown object, a missing key and an empty value all give the empty string.
std::string PipeWireTestGraph::property(std::uint32_t id, const std::string& key) const {
  const auto object = globals_.find(id);
  if (object == globals_.end()) return {};
  const auto value = object->second.properties.find(key);
  return value != object->second.properties.end() ? value->second : std::string();
}

std::uint32_t PipeWireTestGraph::reference(std::uint32_t id, const std::string& key) const {
  const std::string value = property(id, key);
  char* end = nullptr;
  const unsigned long number = std::strtoul(value.c_str(), &end, 10);
  // "57" gives 57, while "57x" and 4294967295 (SPA_ID_INVALID itself) give SPA_ID_INVALID. The
  // check for empty is needed because strtoul reads "" as 0 without complaint, and 0 would pass
  // for a real id.
  return value.empty() || *end != '\0' || number >= SPA_ID_INVALID ? SPA_ID_INVALID
                                                                   : static_cast<std::uint32_t>(number);
}

} // namespace zemtrio
