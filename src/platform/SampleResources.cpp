/*
 * Puts together the paths of the piano and ukulele recordings, without checking that the files
 * exist.
 */
#include "platform/SampleResources.h"

#include <string>

namespace SampleResources {

std::filesystem::path directory() { return ZEMTRIO_SAMPLES_DIR; }

// The number is not padded: note 60 is Piano88/MIDI-60.m4a.
std::filesystem::path pianoFile(const std::filesystem::path& samples, int midi) {
  return samples / "Piano88" / ("MIDI-" + std::to_string(midi) + ".m4a");
}

std::filesystem::path ukuleleFile(const std::filesystem::path& samples, std::string_view name) {
  return samples / "Ukulele" / (std::string(name) + ".wav");
}

} // namespace SampleResources
