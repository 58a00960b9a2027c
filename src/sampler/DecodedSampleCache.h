#pragma once

#include "platform/audio/PCMBuffer.h"
#include "sampler/NoteSample.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace zemtrio {

// Decoded recordings kept as 16-bit frames (PCM16, half the memory of floats) in the user's cache folder, so that a
// render maps them instead of decoding AAC. An entry is named by a hash of its recording's bytes (a changed recording
// gets a new entry) and, for frames converted to another rate, by that rate; one that is missing or damaged is decoded
// and written again. Any thread may use it, several at once: entries appear whole or not at all.
class DecodedSampleCache {
public:
  using Decode = std::function<std::shared_ptr<const PCMBuffer>()>;

  // "Zemtrio/Samples" in the XDG cache home; nothing when there is no home folder.
  static std::optional<std::filesystem::path> defaultFolder();

  // Without a folder nothing is cached. The folder is made when the first entry is written.
  explicit DecodedSampleCache(std::optional<std::filesystem::path> folder = defaultFolder());

  // The recording's frames at `sampleRate` (none: its own rate), in 16-bit storage: mapped from its entry when the
  // cache holds an intact one at that rate, else made by `decode`, quantized and kept (a cache that cannot be
  // written is passed by; an entry of an older layout is made again).
  // Nothing for a buffer the renderer cannot read. Throws what `decode` throws.
  std::shared_ptr<const NoteSample> sample(const std::filesystem::path& recording,
                                                  std::optional<double> sampleRate, const Decode& decode) const;

private:
  std::optional<std::filesystem::path> folder_;
};

} // namespace zemtrio
