#pragma once

#include "keyboard/MIDIDevice.h"

#include <optional>
#include <string>

namespace zemtrio {

// The warning shown before the keyboard's audio is first recorded: turn off the keyboard's audio loop-back. A P-125
// is told how, by its own buttons; any other keyboard is "your keyboard".
struct LoopbackWarning {
  static constexpr const char* yamahaTitle = "Turn off Yamaha Audio Loop Back";
  static constexpr const char* yamahaMessage =
      "On the P-125, hold METRONOME and RHYTHM together, then press G5. This prevents the loop output and metronome "
      "from being recorded again or feeding back.";
  static constexpr const char* anyKeyboardTitle = "Turn off Audio Loop Back on your keyboard";
  static constexpr const char* anyKeyboardMessage =
      "If your keyboard sends its own sound back over USB (Audio Loop Back), turn that off. This prevents the loop "
      "output and metronome from being recorded again or feeding back.";

  std::string title;
  std::string message;

  // For the connected keyboard: a P-125's own when its name holds "P-125" (in any case, as the device scan reads it).
  static LoopbackWarning forKeyboard(const std::optional<MIDIDevice>& keyboard);

  bool operator==(const LoopbackWarning&) const = default;
};

} // namespace zemtrio
