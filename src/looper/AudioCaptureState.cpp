/*
 * Turns a capture state into text with a switch and text back into a state by comparing it with
 * toString of each listed state.
 */
#include "looper/AudioCaptureState.h"

namespace zemtrio {

std::string_view toString(AudioCaptureState state) {
  switch (state) {
  case AudioCaptureState::unavailable:
    return "unavailable";
  case AudioCaptureState::permissionNeeded:
    return "permissionNeeded";
  case AudioCaptureState::ready:
    return "ready";
  case AudioCaptureState::recording:
    return "recording";
  case AudioCaptureState::processing:
    return "processing";
  case AudioCaptureState::failed:
    return "failed";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "unavailable";
}

// The comparison is exact, so "Ready" gives nothing.
std::optional<AudioCaptureState> audioCaptureStateFromString(std::string_view text) {
  for (AudioCaptureState state : allAudioCaptureStates)
    if (toString(state) == text) return state;
  return std::nullopt;
}

} // namespace zemtrio
