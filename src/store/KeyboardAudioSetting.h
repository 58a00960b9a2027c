#pragma once

#include "core/EnumTable.h"

#include <string_view>

namespace zemtrio {

// Which sound is the keyboard's own, as the settings keep it: the capture source of the keyboard's own device
// (automatic), none (the looper records MIDI only), or a capture source the user picked by name.
enum class KeyboardAudioSetting { automatic, none, source };

inline constexpr EnumTable<KeyboardAudioSetting, 3> keyboardAudioSettingTexts{{{
    {KeyboardAudioSetting::automatic, "automatic", "Automatic"},
    {KeyboardAudioSetting::none, "none", "None"},
    {KeyboardAudioSetting::source, "source"},
}}};

// The stored raw text.
inline std::string_view toString(KeyboardAudioSetting value) { return keyboardAudioSettingTexts.text(value); }
// The display label of the two choices that are no source ("Automatic", "None").
inline std::string_view label(KeyboardAudioSetting value) { return keyboardAudioSettingTexts.label(value); }

} // namespace zemtrio
