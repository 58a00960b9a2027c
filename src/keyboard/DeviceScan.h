#pragma once

#include "keyboard/MIDIDevice.h"
#include "platform/midi/MIDIEndpoint.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zemtrio {

// What one scan of the MIDI endpoints finds, and which keyboard it chooses.
struct DeviceScanResult {
  // In display order: names holding "P-125" first, then by name regardless of case.
  std::vector<MIDIDevice> devices;
  std::optional<MIDIDevice> chosen;
  // The sources to listen to.
  std::set<MIDIEndpointRef> sources;

  bool operator==(const DeviceScanResult&) const = default;
};

// The device policy, without threads: endpoints are grouped into devices by their owner, and a keyboard is
// hardware (isKeyboard): other programs' ports (a monitor, a DAW, a soft synth) and the ALSA loop-back "Midi
// Through" are listed but never chosen by themselves, never joined to a keyboard and never listened to unless
// picked. A keyboard whose source and destination have different owners is joined into one device; the user's
// preferred device, whatever it is, is chosen, else a keyboard named "P-125", else the first keyboard that can
// send, else the first that can receive; every keyboard's source is listened to unless a device was picked.
namespace DeviceScan {

inline constexpr const char* preferredModel = "P-125";
// ALSA's own loop-back port, which every Linux system has: what it sends is what some program sent it.
inline constexpr const char* loopBack = "Midi Through";
// The name of an endpoint or owner whose name cannot be read.
inline constexpr const char* unnamed = "MIDI device";

// The device an endpoint belongs to: its owner's unique id, and the owner's name (the endpoint's own name when
// the owner has none, or only "MIDI device").
struct Identity {
  std::int32_t id = 0;
  std::string name;
};
Identity identity(const MIDIEndpoint& endpoint);

// Whether a device may be taken for the keyboard without the user picking it: hardware, and not "Midi Through"
// (its name regardless of case, alone or followed by a port's name).
bool isKeyboard(const MIDIDevice& device);

DeviceScanResult scan(const std::vector<MIDIEndpoint>& sources, const std::vector<MIDIEndpoint>& destinations,
                      std::optional<std::int32_t> preferredID);

} // namespace DeviceScan

} // namespace zemtrio
