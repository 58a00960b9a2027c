#pragma once

#include "keyboard/DeviceScan.h"
#include "keyboard/MIDIDevice.h"
#include "midi/MIDIMessage.h"
#include "platform/midi/MIDIEventList.h"
#include "platform/midi/MIDIPlatform.h"
#include "platform/runtime/ChangeSignal.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Executor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zemtrio {

// The one object that talks to the MIDI platform: which devices are present and which is "the" keyboard (the
// user's pick, else a hardware keyboard: a "P-125", else the first that can send; DeviceScan), listening to the
// right sources, handing every received message on, and sending to the keyboard. Other programs' ports are
// listed but neither chosen nor sent to unless the user picks one.
//
// Threads: scans run on `stateQueue` (the ".midi-state" serial queue), one 0.08 s after every platform
// notification and one per refreshEndpoints(); received messages are decoded on the platform's receive thread,
// where onMessage is called; the published state, onConnectionChange and `changed` live on `main`, where
// send(), panic() and setPreferredUniqueID() are called. Made with make(); tasks hold it weakly.
class MIDIService : public std::enable_shared_from_this<MIDIService> {
public:
  static constexpr const char* noKeyboard = "No MIDI keyboard";
  // Sending more bytes than this at once sends nothing.
  static constexpr std::size_t largestPacket = 256;

  using MessageHandler = std::function<void(const MIDIMessage& message)>;
  using ConnectionHandler = std::function<void(const std::optional<MIDIDevice>& device)>;

  // The platform, the executors and the clock must outlive the service (which ends on the thread of the last task
  // holding it: drain the queues before the platform goes).
  static std::shared_ptr<MIDIService> make(MIDIPlatform& platform, Executor& main, Executor& stateQueue,
                                           const Clock& clock);
  ~MIDIService();
  MIDIService(const MIDIService&) = delete;
  MIDIService& operator=(const MIDIService&) = delete;

  // Set once, before the first refreshEndpoints().
  void setOnMessage(MessageHandler handler) { onMessage_ = std::move(handler); }
  void setOnConnectionChange(ConnectionHandler handler) { onConnectionChange_ = std::move(handler); }

  // Main thread: the device the user picked (none: automatic choice); takes effect with the next scan.
  void setPreferredUniqueID(std::optional<std::int32_t> id);
  std::optional<std::int32_t> preferredUniqueID() const;
  // Any thread: one scan, soon.
  void refreshEndpoints();

  // Main thread: the messages as one packet to the keyboard's destination at `hostTime` (0 = now); nothing
  // without a destination, or when they take more than 256 bytes.
  void send(const std::vector<MIDIMessage>& messages, std::uint64_t hostTime);
  // Main thread: drops what is on its way to the keyboard, then sends sustain off, all sound off and all notes
  // off on every channel, each at once.
  void panic();
  // Main thread: the same to one destination (a device named by the user, or the keyboard just left).
  void panic(MIDIEndpointRef destination);
  // The 48 messages of a panic, all at host time 0.
  static const std::vector<MIDIMessage>& panicMessages();
  // The status line for a chosen device: its name and " connected", else "No MIDI keyboard".
  static std::string connectionMessageFor(const std::optional<MIDIDevice>& device);

  // The published state; main thread.
  const std::vector<MIDIDevice>& devices() const { return devices_; }
  const std::optional<MIDIDevice>& connectedDevice() const { return connectedDevice_; }
  const std::string& connectionMessage() const { return connectionMessage_; }
  std::uint64_t receivedMessageCount() const { return receivedMessageCount_; }
  // Any of the four changed.
  ChangeSignal& changed() { return changed_; }

  // The platform sending and scheduling go through (the MIDI transport sends to connectedDevice's destination
  // directly).
  MIDIPlatform& platform() { return platform_; }

private:
  static constexpr double scanDelayAfterNotification = 0.08;

  MIDIService(MIDIPlatform& platform, Executor& main, Executor& stateQueue, const Clock& clock);
  void install();
  void consume(const MIDIEventList& list);
  void scan();
  void publish(DeviceScanResult result);

  MIDIPlatform& platform_;
  Executor& main_;
  Executor& stateQueue_;
  const Clock& clock_;
  MessageHandler onMessage_;
  ConnectionHandler onConnectionChange_;
  // Written on the main thread, read by scans.
  std::atomic<std::int64_t> preferredUniqueID_;
  // The scans' own.
  std::set<MIDIEndpointRef> connectedSources_;
  // The main thread's.
  std::vector<MIDIDevice> devices_;
  std::optional<MIDIDevice> connectedDevice_;
  std::string connectionMessage_ = noKeyboard;
  std::uint64_t receivedMessageCount_ = 0;
  ChangeSignal changed_;
};

} // namespace zemtrio
