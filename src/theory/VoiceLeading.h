#pragma once

#include <optional>
#include <vector>

namespace zemtrio {

namespace VoiceLeading {

// Places each pitch class near the previous chord's register; ascending MIDI notes.
std::vector<int> voice(const std::vector<int>& pitchClasses, const std::optional<std::vector<int>>& after);

} // namespace VoiceLeading

} // namespace zemtrio
