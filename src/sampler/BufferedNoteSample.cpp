/*
 * Checks a decoded buffer once, before it is wrapped, so that the accessors can use the pointer
 * without testing it.
 */
#include "sampler/BufferedNoteSample.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace zemtrio {

std::shared_ptr<const BufferedNoteSample>
BufferedNoteSample::make(std::shared_ptr<const PCMBuffer> buffer) {
  if (!buffer || buffer->format().channelCount == 0) return nullptr;
  const double rate = buffer->format().sampleRate;
  // NaN fails every comparison, so the negated test turns it away too.
  if (!(rate > 0 && std::isfinite(rate))) return nullptr;
  if (buffer->frameLength() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return nullptr;
  return std::shared_ptr<const BufferedNoteSample>(new BufferedNoteSample(std::move(buffer)));
}

} // namespace zemtrio
