/*
 * Turns the saved keyboard audio setting into the picker's rows and a picked row back into the
 * setting. chosenIn reads the settings, of lays out the rows around that choice, and choose writes
 * the new one. Labels and choices grow in step, so an index into one is the same row in the other.
 */
#include "model/KeyboardAudioOptions.h"

#include "store/KeyboardAudioSetting.h"

#include <algorithm>

namespace zemtrio {

namespace {

KeyboardAudioSetting settingOf(KeyboardAudioChoice::Mode mode) {
  switch (mode) {
  case KeyboardAudioChoice::Mode::none:
    return KeyboardAudioSetting::none;
  case KeyboardAudioChoice::Mode::source:
    return KeyboardAudioSetting::source;
  case KeyboardAudioChoice::Mode::automatic:
    break;
  }
  // Reached for automatic, and for a value outside the enum as well.
  return KeyboardAudioSetting::automatic;
}

} // namespace

KeyboardAudioOptions KeyboardAudioOptions::of(const KeyboardAudioChoice& chosen,
                                              const std::vector<CaptureSource>& sources) {
  using Mode = KeyboardAudioChoice::Mode;
  KeyboardAudioOptions options;
  options.labels = {std::string(label(KeyboardAudioSetting::automatic)),
                    std::string(label(KeyboardAudioSetting::none))};
  options.choices = {{Mode::automatic, {}}, {Mode::none, {}}};
  for (const CaptureSource& source : sources) {
    options.labels.push_back(source.name);
    options.choices.push_back({Mode::source, source.name});
  }
  if (chosen.mode == Mode::source && std::ranges::find(options.choices, chosen) == options.choices.end()) {
    // Only the label is marked: the choice keeps the bare name, so it matches the source's own row
    // once that is listed again.
    options.labels.push_back(chosen.source + absentSuffix);
    options.choices.push_back(chosen);
  }
  // Automatic is row 0, none is row 1 and the first source is row 2. Of two sources with the same
  // name, the first is the one selected.
  options.selected = static_cast<std::size_t>(std::ranges::find(options.choices, chosen) - options.choices.begin());
  return options;
}

KeyboardAudioChoice KeyboardAudioOptions::chosenIn(const AppSettings& settings) {
  switch (settings.keyboardAudio) {
  case KeyboardAudioSetting::none:
    return {KeyboardAudioChoice::Mode::none, {}};
  case KeyboardAudioSetting::source:
    return {KeyboardAudioChoice::Mode::source, settings.keyboardAudioSource};
  case KeyboardAudioSetting::automatic:
    break;
  }
  return {};
}

void KeyboardAudioOptions::choose(AppSettings& settings, const KeyboardAudioChoice& choice) {
  settings.keyboardAudio = settingOf(choice.mode);
  // The old name is emptied for the other modes.
  settings.keyboardAudioSource = choice.mode == KeyboardAudioChoice::Mode::source ? choice.source : std::string();
}

} // namespace zemtrio
