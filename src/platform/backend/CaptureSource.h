#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// A sound our audio inputs can record: a device's capture (a sound card, a keyboard's USB audio), a playback
// device's monitor ("Monitor of ..."), or another program's output, named as the server names the device or program.
struct CaptureSource {
  std::string name;
  // The server's full names of its ports, in channel order.
  std::vector<std::string> ports;
  // The ALSA card it belongs to, where the server says (PipeWire does for sound cards).
  std::optional<int> card;
  // What is played into a device (a sink's monitor), never a device's own sound.
  bool isMonitor = false;

  bool operator==(const CaptureSource&) const = default;
};

} // namespace zemtrio
