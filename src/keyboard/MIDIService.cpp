/*
 * Keeps the MIDI connections in step with the devices present and carries messages both ways. A
 * platform notification or a refresh leads to a scan on the state queue, which connects and
 * disconnects sources, then posts its result to the main thread to be published. Incoming messages
 * are decoded and handed on in the receive thread, and only their count goes to the main thread.
 * Tasks and handlers hold the service weakly, so one that runs late does nothing.
 */
#include "keyboard/MIDIService.h"

#include "midi/MIDIController.h"
#include "midi/MIDIStatus.h"
#include "platform/midi/MIDIEventListDecoder.h"
#include "platform/runtime/Weakly.h"

#include <limits>

namespace zemtrio {

namespace {

// Lies outside the 32-bit range, so one integer can hold either "none" or any id, negative ones
// included.
constexpr std::int64_t noPreference = std::numeric_limits<std::int64_t>::min();

// Messages differ in length: 0x90 60 100 followed by 0xC0 5 gives five bytes, with no filler after
// the 5.
std::vector<std::uint8_t> bytesOf(const std::vector<MIDIMessage>& messages) {
  std::vector<std::uint8_t> bytes;
  for (const MIDIMessage& message : messages) {
    bytes.push_back(message.status);
    bytes.push_back(message.data1);
    if (!MIDIStatus::hasOneDataByte(message.status)) bytes.push_back(message.data2);
  }
  return bytes;
}

// Compares ids alone, so a device that only changed its name or ports counts as the same and is
// not silenced.
bool sameDevice(const std::optional<MIDIDevice>& a, const std::optional<MIDIDevice>& b) {
  return a.has_value() == b.has_value() && (!a || a->id == b->id);
}

} // namespace

std::shared_ptr<MIDIService> MIDIService::make(MIDIPlatform& platform, Executor& main, Executor& stateQueue,
                                               const Clock& clock) {
  std::shared_ptr<MIDIService> service(new MIDIService(platform, main, stateQueue, clock));
  // Kept out of the constructor because weak_from_this() is empty until a shared_ptr owns the
  // service.
  service->install();
  return service;
}

MIDIService::MIDIService(MIDIPlatform& platform, Executor& main, Executor& stateQueue, const Clock& clock)
    : platform_(platform), main_(main), stateQueue_(stateQueue), clock_(clock), preferredUniqueID_(noPreference) {}

// Every platform notification schedules its own scan; none is coalesced.
void MIDIService::install() {
  std::weak_ptr<MIDIService> weak = weak_from_this();
  platform_.setReceiveHandler([weak](const MIDIEventList& list) {
    if (const auto service = weak.lock()) service->consume(list);
  });
  // Captures the queue itself, not the service, so the handler can post without touching a service
  // that may be gone. The queue must outlive the handler.
  platform_.setNotificationHandler([weak, &queue = stateQueue_] {
    queue.postAfter(scanDelayAfterNotification, weakly(weak, [](MIDIService& service) { service.scan(); }));
  });
}

MIDIService::~MIDIService() {
  platform_.setReceiveHandler(nullptr);
  platform_.setNotificationHandler(nullptr);
  for (MIDIEndpointRef source : connectedSources_) platform_.disconnectSource(source);
}

// Only stores the choice; it takes effect at the next scan, such as one asked for by
// refreshEndpoints.
void MIDIService::setPreferredUniqueID(std::optional<std::int32_t> id) {
  preferredUniqueID_ = id ? std::int64_t{*id} : noPreference;
}

std::optional<std::int32_t> MIDIService::preferredUniqueID() const {
  // Read once, so the test and the conversion see the same value.
  const std::int64_t id = preferredUniqueID_;
  return id == noPreference ? std::nullopt : std::optional<std::int32_t>(static_cast<std::int32_t>(id));
}

void MIDIService::refreshEndpoints() {
  stateQueue_.post(weakly(weak_from_this(), [](MIDIService& service) { service.scan(); }));
}

// The receive thread: only decoding, one post to the main thread and the handler's calls.
void MIDIService::consume(const MIDIEventList& list) {
  const std::vector<MIDIMessage> messages = MIDIEventListDecoder::decode(list, clock_);
  if (messages.empty()) return;
  main_.post(weakly(weak_from_this(), [count = messages.size()](MIDIService& service) {
    service.receivedMessageCount_ += count;
    service.changed_.emit();
  }));
  if (onMessage_)
    for (const MIDIMessage& message : messages) onMessage_(message);
}

// The state queue.
void MIDIService::scan() {
  DeviceScanResult result = DeviceScan::scan(platform_.sources(), platform_.destinations(), preferredUniqueID());
  // Sources in both sets are left untouched, so their input is not interrupted: going from {1, 2}
  // to {2, 3} disconnects 1 and connects 3.
  for (MIDIEndpointRef source : connectedSources_)
    if (!result.sources.contains(source)) platform_.disconnectSource(source);
  for (MIDIEndpointRef source : result.sources)
    if (!connectedSources_.contains(source)) platform_.connectSource(source);
  // Copied before the result is moved into the post below.
  connectedSources_ = result.sources;
  main_.post(weakly(weak_from_this(), [result = std::move(result)](MIDIService& service) mutable {
    service.publish(std::move(result));
  }));
}

// The main thread. Losing the keyboard, to another one or to none, silences it: notes it was sent stop.
void MIDIService::publish(DeviceScanResult result) {
  const std::optional<MIDIDevice> previous = connectedDevice_;
  devices_ = std::move(result.devices);
  connectedDevice_ = std::move(result.chosen);
  connectionMessage_ = connectionMessageFor(connectedDevice_);
  changed_.emit();
  if (sameDevice(previous, connectedDevice_)) return;
  // connectedDevice_ is already the new device, so the old destination is passed explicitly. The
  // silencing comes before the callback hears of the change.
  if (previous && previous->destination) panic(*previous->destination);
  if (onConnectionChange_) onConnectionChange_(connectedDevice_);
}

void MIDIService::send(const std::vector<MIDIMessage>& messages, std::uint64_t hostTime) {
  if (!connectedDevice_ || !connectedDevice_->destination) return;
  std::vector<std::uint8_t> bytes = bytesOf(messages);
  // A list too large for one packet is dropped whole, not split or cut short.
  if (bytes.empty() || bytes.size() > largestPacket) return;
  platform_.send(*connectedDevice_->destination, {{hostTime, std::move(bytes)}});
}

void MIDIService::panic() {
  if (connectedDevice_ && connectedDevice_->destination) panic(*connectedDevice_->destination);
}

void MIDIService::panic(MIDIEndpointRef destination) {
  // Flushes first, so the flush cannot affect the messages sent after it.
  platform_.flush(destination);
  for (const MIDIMessage& message : panicMessages()) platform_.send(destination, {{0, bytesOf({message})}});
}

std::string MIDIService::connectionMessageFor(const std::optional<MIDIDevice>& device) {
  return device ? device->name + " connected" : noKeyboard;
}

const std::vector<MIDIMessage>& MIDIService::panicMessages() {
  static const std::vector<MIDIMessage> messages = [] {
    std::vector<MIDIMessage> list;
    // Gives 16 × 3 = 48 messages. The pedal is lifted first on each channel, because a held pedal
    // lets notes ring on after All Notes Off.
    for (std::uint8_t channel = 0; channel < 16; ++channel)
      for (std::uint8_t controller :
           {MIDIController::sustainPedal, MIDIController::allSoundOff, MIDIController::allNotesOff})
        list.push_back({0, MIDIStatus::of(MIDIStatus::controlChange, channel), controller, 0});
    return list;
  }();
  return messages;
}

} // namespace zemtrio
