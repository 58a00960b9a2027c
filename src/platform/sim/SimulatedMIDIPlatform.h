#pragma once

#include "platform/midi/MIDIPlatform.h"
#include "platform/midi/MIDIShortMessage.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Executor.h"
#include "platform/runtime/TaskHandle.h"
#include "platform/sim/VirtualMIDIDevice.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace zemtrio {

// The MIDI platform over virtual devices that tests plug in, unplug and play. Received event lists and
// deliveries to devices run on the receive executor at their host times, so on a virtual clock everything
// happens when the clock is advanced. Made with std::make_shared (its tasks hold it weakly).
class SimulatedMIDIPlatform final : public MIDIPlatform, public std::enable_shared_from_this<SimulatedMIDIPlatform> {
public:
  SimulatedMIDIPlatform(const Clock& clock, Executor& receiveThread, Executor& notifications);

  // The device's endpoints appear with new references; the reference stays valid until unplug().
  VirtualMIDIDevice& plug(const VirtualMIDIDevice::Description& description);
  // Its endpoints disappear, its source is disconnected and what was still on its way to it is dropped.
  void unplug(VirtualMIDIDevice& device);

  std::vector<MIDIEndpoint> sources() override;
  std::vector<MIDIEndpoint> destinations() override;
  void connectSource(MIDIEndpointRef source) override;
  void disconnectSource(MIDIEndpointRef source) override;
  bool send(MIDIEndpointRef destination, const MIDIPacketList& packets) override;
  void flush(MIDIEndpointRef destination) override;

private:
  friend class VirtualMIDIDevice;
  struct PendingDelivery {
    MIDIEndpointRef destination = 0;
    std::uint64_t dueTime = 0;
    TaskHandle handle;
  };

  void play(MIDIEndpointRef source, const std::vector<std::uint8_t>& bytes);
  void arrive(MIDIEndpointRef destination, const MIDIShortMessage& message);
  VirtualMIDIDevice* deviceWithDestination(MIDIEndpointRef destination) const;
  bool hasSource(MIDIEndpointRef source) const;
  void dropPending(MIDIEndpointRef destination);

  const Clock& clock_;
  Executor& receiveThread_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<VirtualMIDIDevice>> devices_;
  std::set<MIDIEndpointRef> connected_;
  std::vector<PendingDelivery> pending_;
  MIDIEndpointRef nextRef_ = 1;
};

} // namespace zemtrio
