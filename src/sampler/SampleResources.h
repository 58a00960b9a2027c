#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zemtrio {

// Where the sample resources lie inside a samples folder: "Piano88/MIDI-<note>.m4a" for the 88 piano notes,
// "Ukulele/<name>.wav" for the names of UkuleleSampleMap.
namespace SampleResources {

inline constexpr int lowestPianoNote = 21;
inline constexpr int highestPianoNote = 108;
inline constexpr int pianoNoteCount = highestPianoNote - lowestPianoNote + 1;

// The samples folder of the installed program (or of the build tree): ProgramFiles::samples().
std::filesystem::path directory();
// Inline: the build-time sample generator names its files with these and links nothing of sampler/.
inline std::filesystem::path pianoFile(const std::filesystem::path& samples, int midi) {
  return samples / "Piano88" / ("MIDI-" + std::to_string(midi) + ".m4a");
}
inline std::filesystem::path ukuleleFile(const std::filesystem::path& samples, std::string_view name) {
  return samples / "Ukulele" / (std::string(name) + ".wav");
}

} // namespace SampleResources

} // namespace zemtrio
