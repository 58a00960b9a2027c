/*
 * Carries MIDI between callers and virtual devices by posting tasks to the receive executor.
 * Outgoing bytes pass from send() through a delayed task to arrive(), which hands them to the
 * device; bytes a device plays go the other way, through play() to deliver(). One mutex guards the
 * devices, the connected sources and the pending deliveries, and endpointsChanged() is called
 * after it is released. The tasks hold the platform weakly, so they do nothing once it is gone.
 */
#include "platform/sim/SimulatedMIDIPlatform.h"

#include "platform/midi/MIDIByteStream.h"
#include "platform/midi/UniversalMIDIPacket.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/Weakly.h"

#include <algorithm>

namespace zemtrio {

SimulatedMIDIPlatform::SimulatedMIDIPlatform(const Clock& clock, Executor& receiveThread, Executor& notifications)
    : MIDIPlatform(notifications), clock_(clock), receiveThread_(receiveThread) {}

VirtualMIDIDevice& SimulatedMIDIPlatform::plug(const VirtualMIDIDevice::Description& description) {
  VirtualMIDIDevice* device = nullptr;
  {
    std::lock_guard lock(mutex_);
    std::optional<MIDIEndpoint> source;
    std::optional<MIDIEndpoint> destination;
    // References count up and are not reused, so one left over from an unplugged device cannot
    // match a newer one. On a fresh platform a keyboard gets 1 as source and 2 as destination, and
    // a later device starts at 3.
    if (description.sourceOwner)
      source = MIDIEndpoint::make(nextRef_++, *description.sourceOwner, description.portName, {}, description.isHardware);
    if (description.destinationOwner)
      destination = MIDIEndpoint::make(nextRef_++, *description.destinationOwner, description.portName, {},
                                       description.isHardware);
    device = devices_.emplace_back(std::make_unique<VirtualMIDIDevice>(*this, source, destination)).get();
  }
  endpointsChanged();
  return *device;
}

void SimulatedMIDIPlatform::unplug(VirtualMIDIDevice& device) {
  {
    std::lock_guard lock(mutex_);
    if (device.source()) connected_.erase(device.source()->ref);
    // Pending deliveries go while the device still exists: the erase below destroys it, and
    // `device` dangles from then on.
    if (device.destination()) dropPending(device.destination()->ref);
    std::erase_if(devices_, [&](const auto& plugged) { return plugged.get() == &device; });
  }
  endpointsChanged();
}

std::vector<MIDIEndpoint> SimulatedMIDIPlatform::sources() {
  std::lock_guard lock(mutex_);
  std::vector<MIDIEndpoint> endpoints;
  for (const auto& device : devices_)
    if (device->source()) endpoints.push_back(*device->source());
  return endpoints;
}

std::vector<MIDIEndpoint> SimulatedMIDIPlatform::destinations() {
  std::lock_guard lock(mutex_);
  std::vector<MIDIEndpoint> endpoints;
  for (const auto& device : devices_)
    if (device->destination()) endpoints.push_back(*device->destination());
  return endpoints;
}

void SimulatedMIDIPlatform::connectSource(MIDIEndpointRef source) {
  {
    std::lock_guard lock(mutex_);
    // An unknown source, or one already connected, changes nothing and so raises no notification.
    if (!hasSource(source) || !connected_.insert(source).second) return;
  }
  endpointsChanged();
}

void SimulatedMIDIPlatform::disconnectSource(MIDIEndpointRef source) {
  {
    std::lock_guard lock(mutex_);
    if (connected_.erase(source) == 0) return;
  }
  endpointsChanged();
}

bool SimulatedMIDIPlatform::send(MIDIEndpointRef destination, const MIDIPacketList& packets) {
  std::lock_guard lock(mutex_);
  if (deviceWithDestination(destination) == nullptr) return false;
  const std::uint64_t now = clock_.nowHostTime();
  // Arrival leaves its entry in pending_, so a send clears out those due before now.
  std::erase_if(pending_, [now](const PendingDelivery& pending) { return pending.dueTime < now; });
  for (const MIDIPacket& packet : packets) {
    // A stamp in the past counts as now, which also keeps the unsigned due - now from wrapping: at
    // now 1000, a stamp of 400 gives a delay of 0 and 1500 gives 500 ticks.
    const std::uint64_t due = std::max(packet.timeStamp, now);
    for (const MIDIShortMessage& message : MIDIByteStream::split(packet.bytes)) {
      const TaskHandle handle = receiveThread_.postAfter(
          HostClock::seconds(due - now), weakly(weak_from_this(), [destination, message](SimulatedMIDIPlatform& self) {
            self.arrive(destination, message);
          }));
      pending_.push_back({destination, due, handle});
    }
  }
  return true;
}

void SimulatedMIDIPlatform::flush(MIDIEndpointRef destination) {
  std::lock_guard lock(mutex_);
  dropPending(destination);
}

// Any thread: stamped with the time it is played.
void SimulatedMIDIPlatform::play(MIDIEndpointRef source, const std::vector<std::uint8_t>& bytes) {
  MIDIEventPacket packet{clock_.nowHostTime(), {}};
  for (const MIDIShortMessage& message : MIDIByteStream::split(bytes))
    packet.words.push_back(UniversalMIDIPacket::word(message));
  std::lock_guard lock(mutex_);
  // The connection is checked when the bytes are played; a disconnect after this point does not
  // cancel the list already posted.
  if (!connected_.contains(source) || packet.words.empty()) return;
  receiveThread_.post(
      weakly(weak_from_this(), [list = MIDIEventList{{packet}}](SimulatedMIDIPlatform& self) { self.deliver(list); }));
}

// The receive executor.
void SimulatedMIDIPlatform::arrive(MIDIEndpointRef destination, const MIDIShortMessage& message) {
  std::lock_guard lock(mutex_);
  // Looked up again by reference, since the device may have been unplugged while the message was
  // on its way; holding the mutex keeps unplug() from destroying it during receive().
  if (VirtualMIDIDevice* device = deviceWithDestination(destination)) device->receive({clock_.nowHostTime(), message});
}

// Holds mutex_.
VirtualMIDIDevice* SimulatedMIDIPlatform::deviceWithDestination(MIDIEndpointRef destination) const {
  for (const auto& device : devices_)
    if (device->destination() && device->destination()->ref == destination) return device.get();
  return nullptr;
}

// Holds mutex_.
bool SimulatedMIDIPlatform::hasSource(MIDIEndpointRef source) const {
  return std::any_of(devices_.begin(), devices_.end(),
                     [source](const auto& device) { return device->source() && device->source()->ref == source; });
}

// Holds mutex_.
void SimulatedMIDIPlatform::dropPending(MIDIEndpointRef destination) {
  std::erase_if(pending_, [destination](const PendingDelivery& pending) {
    if (pending.destination != destination) return false;
    pending.handle.cancel();
    return true;
  });
}

} // namespace zemtrio
