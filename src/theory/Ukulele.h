#pragma once

#include "theory/UkuleleCell.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace zemtrio {

// Linear low-G ukulele: tuning, chord fingerings and note placement.
namespace Ukulele {

using Frets = std::array<std::optional<int>, 4>;

// Open-string MIDI notes by string number: A4, E4, C4, G3.
inline constexpr std::array<int, 4> strings = {69, 64, 60, 55};

Frets fingering(std::string_view name);
std::vector<int> fingeringMIDIs(std::string_view name);
std::vector<int> ringingMIDIs(const Frets& frets);
std::optional<UkuleleCell> place(int midi);

} // namespace Ukulele

} // namespace zemtrio
