#include "sampler/DecodedSampleCache.h"

#include "platform/audio/PCM16.h"
#include "platform/runtime/UserFolders.h"
#include "sampler/BufferedNoteSample.h"
#include "sampler/DecodedSampleFile.h"
#include "sampler/MappedNoteSample.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

// Recordings are tens of kilobytes; anything larger is decoded every time rather than read twice.
constexpr std::uintmax_t largestRecordingBytes = std::uintmax_t{64} << 20;

std::optional<std::uint64_t> recordingHash(const std::filesystem::path& recording) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(recording, error);
  if (error || size > largestRecordingBytes) return std::nullopt;
  std::ifstream in(recording, std::ios::binary);
  std::vector<char> bytes(size);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return std::nullopt;
  return DecodedSampleFile::hash(std::as_bytes(std::span(bytes)));
}

std::string entryName(std::uint64_t hash, std::optional<double> sampleRate) {
  char name[64];
  if (sampleRate)
    std::snprintf(name, sizeof name, "%016llx-%.0f.pcm", static_cast<unsigned long long>(hash), *sampleRate);
  else
    std::snprintf(name, sizeof name, "%016llx.pcm", static_cast<unsigned long long>(hash));
  return name;
}

// An entry of another rate under the right name was written by something else: it is made again.
std::shared_ptr<const NoteSample> mapped(const std::filesystem::path& entry, std::uint64_t hash,
                                                std::optional<double> sampleRate) {
  std::shared_ptr<const NoteSample> sample = MappedNoteSample::open(entry, hash);
  if (sample && sampleRate && sample->sampleRate() != *sampleRate) return nullptr;
  return sample;
}

// Decoded or read from an entry, a note is held the same way, so that what plays does not depend on the cache.
std::shared_ptr<const PCMBuffer> sixteenBit(const std::shared_ptr<const PCMBuffer>& decoded) {
  if (!decoded) return nullptr;
  return std::make_shared<const PCMBuffer>(PCM16::quantized(*decoded));
}

} // namespace

std::optional<std::filesystem::path> DecodedSampleCache::defaultFolder() {
  if (auto cacheHome = UserFolders::cacheHome()) return *cacheHome / "Zemtrio" / "Samples";
  return std::nullopt;
}

DecodedSampleCache::DecodedSampleCache(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}

std::shared_ptr<const NoteSample> DecodedSampleCache::sample(const std::filesystem::path& recording,
                                                                    std::optional<double> sampleRate,
                                                                    const Decode& decode) const {
  const std::optional<std::uint64_t> hash = folder_ ? recordingHash(recording) : std::nullopt;
  if (!hash) return BufferedNoteSample::make(sixteenBit(decode()));
  const std::filesystem::path entry = *folder_ / entryName(*hash, sampleRate);
  if (auto kept = mapped(entry, *hash, sampleRate)) return kept;
  std::shared_ptr<const PCMBuffer> buffer = sixteenBit(decode());
  std::shared_ptr<const NoteSample> sample = BufferedNoteSample::make(buffer);
  if (!sample) return nullptr;
  try {
    std::filesystem::create_directories(*folder_);
    DecodedSampleFile::write(entry, *buffer, *hash);
  } catch (const std::filesystem::filesystem_error&) {
    // A cache folder that cannot be written costs only the next decoding.
  }
  return sample;
}

} // namespace zemtrio
