/*
 * Maps a cache entry and hands it out only after its header, its size and the hash of its frames
 * agree. Until then open owns the mapping and must unmap it on refusal; afterwards the object
 * does, until its destructor. The frames are read where they lie, so spans from channel16 are
 * valid only as long as the object lives, while buffer gives a copy that outlasts it.
 */
#include "sampler/MappedNoteSample.h"

#include "sampler/DecodedSampleFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zemtrio {

namespace {

// The renderer's fixed-point position holds fewer frames; no recording has more channels.
constexpr std::uint64_t mostFrames = std::uint64_t{1} << 31;
constexpr std::uint64_t mostChannels = 32;
// A piano note is a few megabytes: a larger entry is not mapped (and read whole) at all, but decoded again.
constexpr std::uint64_t largestEntryBytes = std::uint64_t{1} << 30;

// The counts are bounded before they are multiplied: at most 32 channels of fewer than 2^31
// two-byte samples stay below 2^37 bytes, so the product cannot wrap and match a small file by
// chance. Two channels of 1000 frames need exactly 64 + 4000 = 4064 bytes.
bool isReadable(const DecodedSampleFile::Header& header, std::uint64_t recordingHash, std::uint64_t fileBytes) {
  if (header.magic != DecodedSampleFile::magic || header.recordingHash != recordingHash) return false;
  if (!std::isfinite(header.sampleRate) || header.sampleRate <= 0) return false;
  if (header.channelCount < 1 || header.channelCount > mostChannels) return false;
  if (header.frameCount < 1 || header.frameCount >= mostFrames) return false;
  return fileBytes == sizeof header + header.channelCount * header.frameCount * sizeof(DecodedSampleFile::Sample);
}

} // namespace

std::shared_ptr<const MappedNoteSample> MappedNoteSample::open(const std::filesystem::path& file,
                                                                             std::uint64_t recordingHash) {
  // Not blocking: a FIFO in the entry's place would wait for a writer forever.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat status {};
  // Starting from MAP_FAILED lets one test below cover a failed fstat, an unsuitable file and a
  // failed mmap.
  void* mapping = MAP_FAILED;
  std::size_t bytes = 0;
  // The lower bound ensures that the header copied below lies wholly inside the mapping.
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<std::uint64_t>(status.st_size) >= sizeof(DecodedSampleFile::Header) &&
      static_cast<std::uint64_t>(status.st_size) <= largestEntryBytes) {
    bytes = static_cast<std::size_t>(status.st_size);
    // Populated at once: the render reads every frame, and one fault per page costs more.
    mapping = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  }
  ::close(fd);
  if (mapping == MAP_FAILED) return nullptr;
  DecodedSampleFile::Header header;
  std::memcpy(&header, mapping, sizeof header);
  const auto* frames = static_cast<const std::byte*>(mapping) + sizeof header;
  // The header is judged first, so that an entry of another recording or size is refused without
  // hashing its frames.
  if (!isReadable(header, recordingHash, bytes) ||
      DecodedSampleFile::hash({frames, bytes - sizeof header}) != header.framesHash) {
    ::munmap(mapping, bytes);
    return nullptr;
  }
  // The constructor is private, out of reach of std::make_shared, hence the plain new.
  return std::shared_ptr<const MappedNoteSample>(
      new MappedNoteSample(mapping, bytes, header.sampleRate, static_cast<std::size_t>(header.channelCount),
                                  static_cast<std::size_t>(header.frameCount)));
}

// A mapping starts on a page boundary and the header takes 64 bytes, so the frames behind it are
// aligned for 16-bit reads.
MappedNoteSample::MappedNoteSample(void* mapping, std::size_t mappedBytes, double sampleRate,
                                                 std::size_t channelCount, std::size_t frameCount)
    : mapping_(mapping), mappedBytes_(mappedBytes),
      frames_(reinterpret_cast<const std::int16_t*>(static_cast<const std::byte*>(mapping) +
                                                    sizeof(DecodedSampleFile::Header))),
      sampleRate_(sampleRate), channelCount_(channelCount), frameCount_(frameCount) {}

MappedNoteSample::~MappedNoteSample() { ::munmap(mapping_, mappedBytes_); }

// Every call allocates and copies all channels anew, so a caller that needs the buffer repeatedly
// should keep it.
std::shared_ptr<const PCMBuffer> MappedNoteSample::buffer() const {
  auto copy =
      std::make_shared<PCMBuffer>(AudioFormat{sampleRate_, channelCount_}, frameCount_, PCMBuffer::Storage::int16);
  copy->setFrameLength(frameCount_);
  for (std::size_t c = 0; c < channelCount_; ++c)
    std::copy_n(channel16(c).data(), frameCount_, copy->channel16(c).data());
  return copy;
}

} // namespace zemtrio
