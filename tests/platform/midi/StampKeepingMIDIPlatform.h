/*
 * A wrapper for tests that sits between a MIDI client and another platform and records outgoing
 * packets. Output goes down through send, which records and then forwards; input and endpoint
 * changes come up through the two handlers installed on the inner platform. The inner platform
 * must outlive the wrapper, whose destructor still calls it.
 */
#pragma once

#include "platform/midi/MIDIPlatform.h"

#include <mutex>
#include <vector>

namespace zemtrio {

// Forwards everything to the platform underneath (and what it receives and notifies back) and keeps every packet
// sent through it, with its stamp.
class StampKeepingMIDIPlatform final : public MIDIPlatform {
public:
  StampKeepingMIDIPlatform(Executor& notifications, MIDIPlatform& platform)
      : MIDIPlatform(notifications), platform_(platform) {
    platform_.setReceiveHandler([this](const MIDIEventList& list) { deliver(list); });
    platform_.setNotificationHandler([this] { endpointsChanged(); });
  }
  // The handlers capture this, so they are taken off before the object goes; otherwise later input
  // would call into a destroyed wrapper.
  ~StampKeepingMIDIPlatform() override {
    platform_.setReceiveHandler({});
    platform_.setNotificationHandler({});
  }
  // A copy's destructor would take the handlers away from the original.
  StampKeepingMIDIPlatform(const StampKeepingMIDIPlatform&) = delete;
  StampKeepingMIDIPlatform& operator=(const StampKeepingMIDIPlatform&) = delete;

  std::vector<MIDIEndpoint> sources() override { return platform_.sources(); }
  std::vector<MIDIEndpoint> destinations() override { return platform_.destinations(); }
  void connectSource(MIDIEndpointRef source) override { platform_.connectSource(source); }
  void disconnectSource(MIDIEndpointRef source) override { platform_.disconnectSource(source); }
  bool send(MIDIEndpointRef destination, const MIDIPacketList& packets) override {
    {
      // The lock covers the record only and is released before forwarding. Packets are kept even
      // when the inner send returns false.
      const std::lock_guard lock(sentMutex_);
      sent_.insert(sent_.end(), packets.begin(), packets.end());
    }
    return platform_.send(destination, packets);
  }
  void flush(MIDIEndpointRef destination) override { platform_.flush(destination); }
  bool isDrained() const override { return platform_.isDrained(); }

  MIDIPacketList sent() const {
    const std::lock_guard lock(sentMutex_);
    return sent_;
  }

private:
  MIDIPlatform& platform_;
  mutable std::mutex sentMutex_;
  MIDIPacketList sent_;
};

} // namespace zemtrio
