#pragma once

#include "platform/midi/MIDIEndpoint.h"
#include "platform/midi/MIDIShortMessage.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

class SimulatedMIDIPlatform;

// A MIDI device plugged into the simulated platform: tests play on it and read what was sent to it.
class VirtualMIDIDevice {
public:
  // What the device offers. A keyboard may report its source and destination under different owners.
  struct Description {
    std::optional<std::string> sourceOwner;      // none: it cannot send
    std::optional<std::string> destinationOwner; // none: it cannot receive
    std::string portName = "MIDI";
    // A device plugged in; false for another program's ports (a monitor, a soft synth).
    bool isHardware = true;
  };
  static Description keyboard(const std::string& name) { return {name, name}; }
  // Another program with MIDI in and out, as a soft synth or a sequencer has.
  static Description program(const std::string& name) { return {name, name, "MIDI", false}; }
  static Description splitKeyboard(const std::string& sourceOwner, const std::string& destinationOwner) {
    return {sourceOwner, destinationOwner};
  }
  static Description outputOnly(const std::string& name) { return {std::nullopt, name}; }

  // A message that reached the device, with the host time it arrived.
  struct Delivery {
    std::uint64_t hostTime = 0;
    MIDIShortMessage message;

    bool operator==(const Delivery&) const = default;
  };

  VirtualMIDIDevice(SimulatedMIDIPlatform& platform, std::optional<MIDIEndpoint> source,
                    std::optional<MIDIEndpoint> destination);
  VirtualMIDIDevice(const VirtualMIDIDevice&) = delete;
  VirtualMIDIDevice& operator=(const VirtualMIDIDevice&) = delete;

  const std::optional<MIDIEndpoint>& source() const noexcept { return source_; }
  const std::optional<MIDIEndpoint>& destination() const noexcept { return destination_; }

  // Sends MIDI 1.0 bytes from the device now; they reach our input while its source is connected.
  void play(const std::vector<std::uint8_t>& bytes);
  // A device keeps the last this many messages sent to it, so that a long session cannot fill memory.
  static constexpr std::size_t keptDeliveries = 100'000;

  // What was sent to the device (the last keptDeliveries), in arrival order.
  std::vector<Delivery> received() const;

private:
  friend class SimulatedMIDIPlatform;
  void receive(const Delivery& delivery);

  SimulatedMIDIPlatform& platform_;
  std::optional<MIDIEndpoint> source_;
  std::optional<MIDIEndpoint> destination_;
  mutable std::mutex mutex_;
  std::deque<Delivery> received_;
};

} // namespace zemtrio
