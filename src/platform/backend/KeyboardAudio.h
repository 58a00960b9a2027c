#pragma once

#include "platform/backend/CaptureSource.h"

#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// Which capture source is the keyboard's own sound: automatic (the one of the keyboard's own device), none, or
// the one the user picked by name.
struct KeyboardAudioChoice {
  enum class Mode { automatic, none, source };
  Mode mode = Mode::automatic;
  // Mode::source: a CaptureSource's name.
  std::string source;

  bool operator==(const KeyboardAudioChoice&) const = default;
};

// The keyboard whose sound is meant: its device name, the server's names of its MIDI ports and, where the server
// says, its ALSA card.
struct KeyboardIdentity {
  std::string name;
  std::vector<std::string> ports;
  std::optional<int> card;

  bool operator==(const KeyboardIdentity&) const = default;
};

// The policy, without a server: a capture source is the keyboard's audio only when it belongs to the keyboard's
// own device, or when the user picked it. A laptop's microphone, the server's own capture ports or another
// program's output never are.
namespace KeyboardAudio {

// Never a monitor. The same ALSA card; else a source named after the keyboard ("USB Keyboard" and "USB Keyboard Audio"), or sharing
// its model number ("Yamaha P-125" and "P-125 Analog Stereo").
bool belongsTo(const CaptureSource& source, const KeyboardIdentity& keyboard);

// The source our inputs record: the one picked by name (when present), the first of the keyboard's own, or none.
std::optional<CaptureSource> sourceFor(const KeyboardAudioChoice& choice, const std::optional<KeyboardIdentity>& keyboard,
                                       const std::vector<CaptureSource>& sources);

} // namespace KeyboardAudio

} // namespace zemtrio
