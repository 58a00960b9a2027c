#pragma once

#include "model/ModelServices.h"

#include "midi/MIDIMessage.h"
#include "platform/runtime/Clock.h"
#include "store/AppSettings.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace zemtrio {

// The computer's keys as a second keyboard: a key held is a note held. Each press and release is handed on as the
// note message a MIDI keyboard would send (channel 1, time-stamped now), for the model to take as it takes the
// keyboard's: the chord the held notes name, the play-it-twice gesture, the looper's take. While sound is on, the note
// sounds from its press to its release, on the MIDI keyboard when it can take it, else on the speakers' piano.
//
// Main executor: the calls and `played`.
class ComputerKeys {
public:
  // As loud as a key tapped on screen.
  static constexpr int velocity = 100;

  // `played` takes every message once the note is held or let go. The settings are the model's and outlive the part.
  ComputerKeys(ModelServices& services, const Clock& clock, const AppSettings& settings,
               std::function<void(const MIDIMessage&)> played);
  ComputerKeys(const ComputerKeys&) = delete;
  ComputerKeys& operator=(const ComputerKeys&) = delete;

  // A key went down; nothing for a note outside 0-127 or one held already (a key repeating).
  void press(int midi);
  // A key came up; nothing for a note not held.
  void release(int midi);
  // Every held note is let go, as when the window loses the keyboard (a key may come up where we never hear it).
  void releaseAll();

  // The notes held.
  std::set<int> notes() const;

private:
  // How a held note sounds: on one of the engine's voices, or sent to the keyboard; neither while sound is off. Kept
  // with the note, so that its release stops it where it started, whatever came or went meanwhile.
  struct Sound {
    std::optional<std::uint64_t> voice;
    bool onKeyboard = false;
  };

  Sound startSound(int midi);
  void stopSound(int midi, const Sound& sound);

  MIDIService& midi_;
  NativeAudioEngine& audio_;
  const Clock& clock_;
  const AppSettings& settings_;
  std::function<void(const MIDIMessage&)> played_;
  std::map<int, Sound> held_;
};

} // namespace zemtrio
