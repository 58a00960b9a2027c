#pragma once

#include "platform/midi/MIDIEndpoint.h"
#include "platform/midi/MIDIEventList.h"
#include "platform/midi/MIDIPacket.h"
#include "platform/runtime/Executor.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace zemtrio {

// The MIDI side of a backend: the sources and destinations present, our one input (sources connect to it)
// and sending to destinations. Every method may be called from any thread but the audio thread.
class MIDIPlatform {
public:
  // Runs on the MIDI receive thread, never on the audio thread.
  using ReceiveHandler = std::function<void(const MIDIEventList& list)>;
  // Runs on the notification executor whenever endpoints or connections changed.
  using NotificationHandler = std::function<void()>;

  explicit MIDIPlatform(Executor& notifications) : notifications_(notifications) {}
  virtual ~MIDIPlatform() = default;
  MIDIPlatform(const MIDIPlatform&) = delete;
  MIDIPlatform& operator=(const MIDIPlatform&) = delete;

  virtual std::vector<MIDIEndpoint> sources() = 0;
  virtual std::vector<MIDIEndpoint> destinations() = 0;
  // Unknown and vanished references are ignored.
  virtual void connectSource(MIDIEndpointRef source) = 0;
  virtual void disconnectSource(MIDIEndpointRef source) = 0;
  // Delivers each packet at its time stamp (0 = now); false when not everything could be queued.
  virtual bool send(MIDIEndpointRef destination, const MIDIPacketList& packets) = 0;
  // Drops what was sent to the destination and is not delivered yet.
  virtual void flush(MIDIEndpointRef destination) = 0;
  // Input lost because it came faster than the receive thread took it (a flood of pressure or clock), counted
  // rather than waited for.
  virtual std::uint64_t droppedInputWords() const { return 0; }
  // Whether everything sent so far is delivered or dropped: a program about to close waits for it.
  virtual bool isDrained() const { return true; }

  void setReceiveHandler(ReceiveHandler handler);
  void setNotificationHandler(NotificationHandler handler);

protected:
  // The MIDI receive thread.
  void deliver(const MIDIEventList& list) const;
  // Any thread: the notification is posted, and runs even if this platform is gone by then.
  void endpointsChanged() const;

private:
  Executor& notifications_;
  mutable std::mutex mutex_;
  ReceiveHandler receiveHandler_;
  NotificationHandler notificationHandler_;
};

} // namespace zemtrio
