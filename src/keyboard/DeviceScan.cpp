/*
 * Turns the raw lists of MIDI sources and destinations into devices, then picks one device and the
 * sources to listen to. The order of the steps matters: sources are entered first so that
 * destinations can find them by name, a split keyboard is joined once both are in, and only the
 * finished table is sorted and chosen from. Nothing is kept between scans, so the same endpoints
 * and preference give the same result.
 */
#include "keyboard/DeviceScan.h"

#include "keyboard/DeviceName.h"

#include <algorithm>

namespace zemtrio {

namespace DeviceScan {

namespace {

using Table = std::vector<MIDIDevice>;

void addPort(MIDIDevice& device, const MIDIEndpoint& endpoint) {
  if (!endpoint.portName.empty()) device.ports.push_back(endpoint.portName);
}

// A program that happens to share a device's name stays apart from the device.
MIDIDevice* entry(Table& table, std::int32_t id, bool isHardware) {
  const auto found = std::find_if(table.begin(), table.end(), [&](const MIDIDevice& device) {
    return device.id == id && device.isHardware == isHardware;
  });
  // The pointer leads into the vector, so it holds only until the table next grows or loses an
  // entry.
  return found == table.end() ? nullptr : &*found;
}

// `key` differs from identity.id only when a destination matched an entry by name. That entry
// exists and has the same hardware mark, so the lookup finds it, and an added device carries its
// own id.
MIDIDevice& entryFor(Table& table, std::int32_t key, const Identity& identity, const MIDIEndpoint& endpoint) {
  if (MIDIDevice* device = entry(table, key, endpoint.isHardware)) return *device;
  MIDIDevice& added = table.emplace_back(MIDIDevice{identity.id, identity.name, std::nullopt, std::nullopt});
  added.isHardware = endpoint.isHardware;
  return added;
}

void addSources(Table& table, const std::vector<MIDIEndpoint>& sources) {
  for (const MIDIEndpoint& source : sources) {
    if (source.ref == 0) continue;
    const Identity found = identity(source);
    MIDIDevice& device = entryFor(table, found.id, found, source);
    // A later source of the same owner replaces an earlier one, while the port names add up:
    // sources 5 and 6 of one owner leave source 6 and both names.
    device.source = source.ref;
    addPort(device, source);
  }
}

// A destination joins the entry of the same name (its source may be owned by another object of one keyboard),
// else the entry of its own id.
void addDestinations(Table& table, const std::vector<MIDIEndpoint>& destinations) {
  for (const MIDIEndpoint& destination : destinations) {
    if (destination.ref == 0) continue;
    const Identity found = identity(destination);
    // For example, a source owned by 10 as "P-125" and a destination owned by 11 as "p-125" become
    // one device with id 10. The hardware marks must agree too, so a program's port does not join
    // a keyboard by name.
    const auto sameName = std::find_if(table.begin(), table.end(), [&](const MIDIDevice& device) {
      return device.isHardware == destination.isHardware && DeviceName::equalIgnoringCase(device.name, found.name);
    });
    MIDIDevice& device = entryFor(table, sameName != table.end() ? sameName->id : found.id, found, destination);
    device.destination = destination.ref;
    addPort(device, destination);
  }
}

bool sends(const MIDIDevice& device) { return isKeyboard(device) && device.source.has_value(); }
bool receives(const MIDIDevice& device) { return isKeyboard(device) && device.destination.has_value(); }

// A keyboard that reports its input and output under different owners: the only keyboard that sends and the only
// one that receives. Programs beside it are not counted, and never become its destination.
void joinSplitKeyboard(Table& table) {
  // With two senders or two receivers there is no telling which belong together, so the table is
  // left alone.
  if (std::count_if(table.begin(), table.end(), sends) != 1 || std::count_if(table.begin(), table.end(), receives) != 1)
    return;
  const auto sender = std::find_if(table.begin(), table.end(), sends);
  const auto receiver = std::find_if(table.begin(), table.end(), receives);
  if (sender == receiver) return;
  // The sender keeps its id and name and has no destination yet, or it would itself be the one
  // receiver. Everything needed is copied before the erase, which invalidates both iterators.
  sender->destination = receiver->destination;
  sender->ports.insert(sender->ports.end(), receiver->ports.begin(), receiver->ports.end());
  table.erase(receiver);
}

bool isPreferredModel(const MIDIDevice& device) {
  return DeviceName::containsIgnoringCase(device.name, preferredModel);
}

bool isLoopBack(const MIDIDevice& device) {
  const std::string name = DeviceName::folded(device.name);
  const std::string loopBackName = DeviceName::folded(loopBack);
  // The character after the prefix must be a space: "Midi Through Port-0" matches, "Midi
  // Throughput" does not.
  return name.starts_with(loopBackName) && (name.size() == loopBackName.size() || name[loopBackName.size()] == ' ');
}

// "First" means first in display order. A preferred device that is not present falls through to
// the automatic choice.
std::optional<MIDIDevice> choose(const Table& ordered, std::optional<std::int32_t> preferredID) {
  const auto first = [&](auto accepts) {
    const auto found = std::find_if(ordered.begin(), ordered.end(), accepts);
    return found == ordered.end() ? std::nullopt : std::optional<MIDIDevice>(*found);
  };
  if (preferredID)
    if (auto preferred = first([&](const MIDIDevice& device) { return device.id == *preferredID; })) return preferred;
  if (auto model = first([](const MIDIDevice& device) { return sends(device) && isPreferredModel(device); }))
    return model;
  if (auto sender = first(sends)) return sender;
  return first(isKeyboard);
}

} // namespace

Identity identity(const MIDIEndpoint& endpoint) {
  const std::string endpointName = endpoint.name.empty() ? unnamed : endpoint.name;
  if (endpoint.ownerName.empty()) return {endpoint.uniqueID, endpointName};
  // The owner's id is kept even when its name is only the placeholder and the endpoint's name is
  // shown instead.
  return {endpoint.ownerUniqueID, endpoint.ownerName == unnamed ? endpointName : endpoint.ownerName};
}

bool isKeyboard(const MIDIDevice& device) { return device.isHardware && !isLoopBack(device); }

DeviceScanResult scan(const std::vector<MIDIEndpoint>& sources, const std::vector<MIDIEndpoint>& destinations,
                      std::optional<std::int32_t> preferredID) {
  Table table;
  addSources(table, sources);
  addDestinations(table, destinations);
  joinSplitKeyboard(table);

  DeviceScanResult result;
  result.devices = table;
  // The stable sort keeps devices whose folded names are equal in scan order.
  std::stable_sort(result.devices.begin(), result.devices.end(), [](const MIDIDevice& a, const MIDIDevice& b) {
    if (isPreferredModel(a) != isPreferredModel(b)) return isPreferredModel(a);
    return DeviceName::lessIgnoringCase(a.name, b.name);
  });
  result.chosen = choose(result.devices, preferredID);
  // If the chosen device cannot send, a preference does not narrow the listening, and every
  // keyboard's source is used.
  if (preferredID && result.chosen && result.chosen->source) {
    result.sources = {*result.chosen->source};
  } else {
    for (const MIDIDevice& device : table)
      if (sends(device)) result.sources.insert(*device.source);
  }
  return result;
}

} // namespace DeviceScan

} // namespace zemtrio
