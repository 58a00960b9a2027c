#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// A sound our audio inputs can record: a device's capture (a sound card, a keyboard's USB audio), a playback
// device's monitor, or another program's output, named as the server names the device or program.
struct CaptureSource {
  std::string name;
  // The server's full names of its ports, in channel order.
  std::vector<std::string> ports;
  // The ALSA card it belongs to, where the server says (PipeWire does for sound cards).
  std::optional<int> card;

  bool operator==(const CaptureSource&) const = default;
};

} // namespace zemtrio
