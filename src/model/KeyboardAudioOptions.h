#pragma once

#include "platform/backend/CaptureSource.h"
#include "platform/backend/KeyboardAudio.h"
#include "store/AppSettings.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zemtrio {

// The settings' "Keyboard audio" picker: "Automatic", "None", then one option per capture source the backend
// lists; a source picked before that is not there now stays listed, marked, so that the picker still shows what
// is chosen.
struct KeyboardAudioOptions {
  static constexpr const char* absentSuffix = " (not connected)";

  std::vector<std::string> labels;
  std::vector<KeyboardAudioChoice> choices;
  // The chosen option's place.
  std::size_t selected = 0;

  static KeyboardAudioOptions of(const KeyboardAudioChoice& chosen, const std::vector<CaptureSource>& sources);
  // The choice the settings hold, as the backend takes it.
  static KeyboardAudioChoice chosenIn(const AppSettings& settings);
  // The settings holding `choice`: a source's name is kept only when a source is chosen.
  static void choose(AppSettings& settings, const KeyboardAudioChoice& choice);

  bool operator==(const KeyboardAudioOptions&) const = default;
};

} // namespace zemtrio
