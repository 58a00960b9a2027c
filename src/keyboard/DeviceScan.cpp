/*
 * Groups MIDI endpoints into a table of devices, then orders that table and picks one device and
 * the sources to listen to. Sources go in first, because a destination looks for an entry already
 * carrying its name. Only when both lists are in can a lone sender and a lone receiver be
 * recognised and merged. The choice is made on the sorted copy, so the order shown to the user
 * also decides which device wins when nothing better matches.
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

// The pointer leads into the vector and holds only until the table next grows or shrinks, so
// callers look it up afresh for each endpoint.
MIDIDevice* entry(Table& table, std::int32_t id) {
  const auto found =
      std::find_if(table.begin(), table.end(), [id](const MIDIDevice& device) { return device.id == id; });
  return found == table.end() ? nullptr : &*found;
}

void addSources(Table& table, const std::vector<MIDIEndpoint>& sources) {
  for (const MIDIEndpoint& source : sources) {
    if (source.ref == 0) continue;
    const Identity found = identity(source);
    MIDIDevice* device = entry(table, found.id);
    if (device == nullptr) device = &table.emplace_back(MIDIDevice{found.id, found.name, std::nullopt, std::nullopt});
    device->source = source.ref;
    addPort(*device, source);
  }
}

// A destination joins the entry of the same name (its source may be owned by another object of one keyboard),
// else the entry of its own id.
void addDestinations(Table& table, const std::vector<MIDIEndpoint>& destinations) {
  for (const MIDIEndpoint& destination : destinations) {
    if (destination.ref == 0) continue;
    const Identity found = identity(destination);
    const auto sameName = std::find_if(table.begin(), table.end(), [&](const MIDIDevice& device) {
      return DeviceName::equalIgnoringCase(device.name, found.name);
    });
    // With a source under owner 5 and a destination under owner 9, both named "Stage", the key is
    // 5 and the destination joins the source's entry. Ids stay unique in the table, since an entry
    // is added only when its id was not found.
    const std::int32_t key = sameName != table.end() ? sameName->id : found.id;
    MIDIDevice* device = entry(table, key);
    if (device == nullptr) device = &table.emplace_back(MIDIDevice{found.id, found.name, std::nullopt, std::nullopt});
    device->destination = destination.ref;
    addPort(*device, destination);
  }
}

// A keyboard that reports its input and output under different owners: the only sender and the only receiver.
void joinSplitKeyboard(Table& table) {
  const auto senders =
      std::count_if(table.begin(), table.end(), [](const MIDIDevice& d) { return d.source.has_value(); });
  const auto receivers =
      std::count_if(table.begin(), table.end(), [](const MIDIDevice& d) { return d.destination.has_value(); });
  if (senders != 1 || receivers != 1) return;
  const auto sender =
      std::find_if(table.begin(), table.end(), [](const MIDIDevice& d) { return d.source.has_value(); });
  const auto receiver =
      std::find_if(table.begin(), table.end(), [](const MIDIDevice& d) { return d.destination.has_value(); });
  // One entry that both sends and receives is already whole; going on would double its ports and
  // then erase it.
  if (sender == receiver) return;
  sender->destination = receiver->destination;
  sender->ports.insert(sender->ports.end(), receiver->ports.begin(), receiver->ports.end());
  // Erasing comes last because it can invalidate both iterators. The merged device keeps the
  // sender's id and name, with the sender's ports first.
  table.erase(receiver);
}

bool isPreferredModel(const MIDIDevice& device) {
  return DeviceName::containsIgnoringCase(device.name, preferredModel);
}

std::optional<MIDIDevice> choose(const Table& ordered, std::optional<std::int32_t> preferredID) {
  std::vector<MIDIDevice> candidates;
  std::copy_if(ordered.begin(), ordered.end(), std::back_inserter(candidates),
               [](const MIDIDevice& device) { return device.source.has_value(); });
  // With no sender at all, the first device in display order is still chosen, so a device that
  // only receives can be played to.
  if (candidates.empty()) return ordered.empty() ? std::nullopt : std::optional<MIDIDevice>(ordered.front());
  const auto preferred = std::find_if(candidates.begin(), candidates.end(),
                                      [&](const MIDIDevice& device) { return device.id == preferredID; });
  if (preferredID && preferred != candidates.end()) return *preferred;
  const auto model = std::find_if(candidates.begin(), candidates.end(), isPreferredModel);
  return model != candidates.end() ? *model : candidates.front();
}

} // namespace

Identity identity(const MIDIEndpoint& endpoint) {
  const std::string endpointName = endpoint.name.empty() ? unnamed : endpoint.name;
  // An endpoint without an owner name stands as a device of its own, under its own id.
  if (endpoint.ownerName.empty()) return {endpoint.uniqueID, endpointName};
  return {endpoint.ownerUniqueID, endpoint.ownerName == unnamed ? endpointName : endpoint.ownerName};
}

DeviceScanResult scan(const std::vector<MIDIEndpoint>& sources, const std::vector<MIDIEndpoint>& destinations,
                      std::optional<std::int32_t> preferredID) {
  Table table;
  addSources(table, sources);
  addDestinations(table, destinations);
  joinSplitKeyboard(table);

  DeviceScanResult result;
  result.devices = table;
  // The sort is stable, so devices whose folded names are equal keep the order in which the
  // endpoints were listed.
  std::stable_sort(result.devices.begin(), result.devices.end(), [](const MIDIDevice& a, const MIDIDevice& b) {
    if (isPreferredModel(a) != isPreferredModel(b)) return isPreferredModel(a);
    return DeviceName::lessIgnoringCase(a.name, b.name);
  });
  result.chosen = choose(result.devices, preferredID);
  // Any preference narrows listening to the chosen sender, even when that one is a fallback
  // because the preferred device is absent.
  if (preferredID && result.chosen && result.chosen->source) {
    result.sources = {*result.chosen->source};
  } else {
    for (const MIDIDevice& device : table)
      if (device.source) result.sources.insert(*device.source);
  }
  return result;
}

} // namespace DeviceScan

} // namespace zemtrio
