/*
 * Names the six states of the audio capture, lists them in declaration order and declares their
 * conversion to text and back, where text can yield no state.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// The audio capture's state as the user sees it.
enum class AudioCaptureState { unavailable, permissionNeeded, ready, recording, processing, failed };

// The list is separate from the enum, so a new state needs adding here too.
inline constexpr std::array<AudioCaptureState, 6> allAudioCaptureStates = {
    AudioCaptureState::unavailable, AudioCaptureState::permissionNeeded, AudioCaptureState::ready,
    AudioCaptureState::recording,   AudioCaptureState::processing,       AudioCaptureState::failed};

std::string_view toString(AudioCaptureState state);
std::optional<AudioCaptureState> audioCaptureStateFromString(std::string_view text);

} // namespace zemtrio
