/*
 * Passes MIDI between a simulated device and its platform: played bytes go out under the source's
 * reference, and messages sent to the device gather in a bounded list behind a lock.
 */
#include "platform/sim/VirtualMIDIDevice.h"

#include "platform/sim/SimulatedMIDIPlatform.h"

namespace zemtrio {

VirtualMIDIDevice::VirtualMIDIDevice(SimulatedMIDIPlatform& platform, std::optional<MIDIEndpoint> source,
                                     std::optional<MIDIEndpoint> destination)
    : platform_(platform), source_(std::move(source)), destination_(std::move(destination)) {}

void VirtualMIDIDevice::play(const std::vector<std::uint8_t>& bytes) {
  if (source_) platform_.play(source_->ref, bytes);
}

std::vector<VirtualMIDIDevice::Delivery> VirtualMIDIDevice::received() const {
  std::lock_guard lock(mutex_);
  // A copy made under the lock, so the caller's list stays as it is while more messages arrive.
  return {received_.begin(), received_.end()};
}

void VirtualMIDIDevice::receive(const Delivery& delivery) {
  std::lock_guard lock(mutex_);
  received_.push_back(delivery);
  if (received_.size() > keptDeliveries) received_.pop_front();
}

} // namespace zemtrio
