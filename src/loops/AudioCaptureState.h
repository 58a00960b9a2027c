#pragma once

#include "core/EnumTable.h"

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// The audio capture's state as the user sees it.
enum class AudioCaptureState { unavailable, permissionNeeded, ready, recording, processing, failed };

inline constexpr EnumTable<AudioCaptureState, 6> audioCaptureStateTexts{{{
    {AudioCaptureState::unavailable, "unavailable"},
    {AudioCaptureState::permissionNeeded, "permissionNeeded"},
    {AudioCaptureState::ready, "ready"},
    {AudioCaptureState::recording, "recording"},
    {AudioCaptureState::processing, "processing"},
    {AudioCaptureState::failed, "failed"},
}}};

// Every case, in the order pickers list them.
inline constexpr std::array<AudioCaptureState, 6> allAudioCaptureStates = audioCaptureStateTexts.all();

// The stored raw text.
inline std::string_view toString(AudioCaptureState value) { return audioCaptureStateTexts.text(value); }
// The case whose raw text is exactly the given text; nothing for any other text.
inline std::optional<AudioCaptureState> audioCaptureStateFromString(std::string_view text) {
  return audioCaptureStateTexts.parse(text);
}

} // namespace zemtrio
