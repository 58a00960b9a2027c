/*
 * Converts a whole buffer channel by channel, copying or quantizing according to the source's
 * storage and leaving the source as it was.
 */
#include "platform/audio/PCM16.h"

#include <algorithm>

namespace zemtrio {

namespace PCM16 {

PCMBuffer quantized(const PCMBuffer& buffer) {
  PCMBuffer result(buffer.format(), buffer.frameLength(), PCMBuffer::Storage::int16);
  // Must come before channel16(), whose span would otherwise be empty.
  result.setFrameLength(buffer.frameLength());
  for (std::size_t c = 0; c < buffer.format().channelCount; ++c) {
    const std::span<std::int16_t> to = result.channel16(c);
    if (buffer.storage() == PCMBuffer::Storage::int16)
      std::copy(buffer.channel16(c).begin(), buffer.channel16(c).end(), to.begin());
    else
      std::transform(buffer.channel(c).begin(), buffer.channel(c).end(), to.begin(),
                     [](float sample) { return quantized(sample); });
  }
  return result;
}

} // namespace PCM16

} // namespace zemtrio
