#pragma once

#include <array>
#include <string_view>

namespace zemtrio {

// The recorded ukulele notes and the names of their files (".wav" in "Samples/Ukulele").
namespace UkuleleSampleMap {

struct File {
  int midi;
  std::string_view name;
};

inline constexpr std::array<File, 9> files = {{
    {61, "Cs4"},
    {64, "E4"},
    {66, "Fs4"},
    {67, "G4"},
    {70, "As4"},
    {72, "C5"},
    {74, "D5"},
    {76, "E5"},
    {78, "Fs5"},
}};

} // namespace UkuleleSampleMap

} // namespace zemtrio
