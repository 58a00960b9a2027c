#pragma once

#include "progression/Difficulty.h"
#include "progression/PianoPlayStyle.h"
#include "progression/SoloLoop.h"
#include "progression/UkuleleStyle.h"
#include "store/AccidentalPreference.h"
#include "store/KeyboardAudioSetting.h"
#include "theory/TheoryRules.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zemtrio {

// The user's preferences, stored as settings.json; default construction gives the defaults.
struct AppSettings {
  bool showScaleDegrees = false;
  AccidentalPreference accidental = AccidentalPreference::automatic;
  bool soundEnabled = true;
  PianoPlayStyle playStyle = PianoPlayStyle::block;
  Difficulty difficulty = Difficulty::intermediate;
  SoloLoop soloLoop = SoloLoop::once;
  bool listenEnabled = false;
  // Absent: the MIDI service picks the device.
  std::optional<std::int32_t> preferredMIDIDeviceID;
  bool countInEnabled = true;
  double quantizationStrength = 0;
  std::optional<double> audioLatencyFineAdjustmentMilliseconds;
  std::optional<UkuleleStyle> ukuleleStyleSetting;
  // Our audio ports join the system's speakers and capture ports. Stored only when off, so that files from before
  // it read as on.
  bool autoConnectAudioPorts = true;
  // Which sound the looper records as the keyboard's. Stored only when not automatic, so that files from before it
  // read as automatic.
  KeyboardAudioSetting keyboardAudio = KeyboardAudioSetting::automatic;
  // With KeyboardAudioSetting::source: the capture source's name, as the server names it; else empty.
  std::string keyboardAudioSource;
  // Music theory as a textbook writes it (TheoryRules::strict): key-signature spelling, numerals by the chord's
  // quality, templates as labelled. Stored only when on, so that files from before it read as off.
  bool strictTheory = false;
  // What the keyboard plays is kept for "Keep that", for this many minutes (1, 5 or 10); both stored only when
  // changed, so that files from before them read as on, for ten minutes.
  bool keepWhatIPlay = true;
  int keepMinutes = 10;
  TheoryRules theoryRules() const noexcept { return strictTheory ? TheoryRules::strict : TheoryRules::standard; }

  // The limit of the fine adjustment handed to the audio engine, either way.
  static constexpr double latencyFineAdjustmentLimitMilliseconds = 100;

  // The stored style, else island; also what the settings picker shows.
  UkuleleStyle effectiveUkuleleStyle() const;
  // The stored adjustment (else 0) within the limit; the record itself keeps what the user set.
  double effectiveAudioLatencyFineAdjustmentMilliseconds() const;

  bool operator==(const AppSettings&) const = default;
};

} // namespace zemtrio
