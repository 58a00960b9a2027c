#include "playback/EngineSamples.h"

namespace zemtrio {

EngineSamples EngineSamples::fromFolder(const std::filesystem::path& folder) {
  const AudioFormat format = PianoBankLoader::pianoFormat(folder);
  return {format, [folder, format](int midi) { return PianoBankLoader::load(folder, midi, format); },
          [folder] { return SampleBank::ukulele(folder); }};
}

} // namespace zemtrio
