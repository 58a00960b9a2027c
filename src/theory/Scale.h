#pragma once

#include "theory/KeyMode.h"

#include <array>
#include <string_view>

namespace zemtrio {

// The major and natural-minor scales and the diatonic triad quality of each degree.
namespace Scale {

enum class TriadQuality { major, minor, diminished };

const std::array<int, 7>& offsets(KeyMode mode);
TriadQuality triadQuality(KeyMode mode, int degree);
// The seven scale pitch classes of a key, in degree order.
std::array<int, 7> pitchClasses(int tonicPitchClass, KeyMode mode);

} // namespace Scale

} // namespace zemtrio
