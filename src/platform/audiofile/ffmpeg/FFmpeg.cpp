/*
 * Turns FFmpeg's negative result codes into PlatformErrors with readable reasons, and quiets its
 * logging.
 */
#include "platform/audiofile/ffmpeg/FFmpeg.h"

#include "platform/audiofile/AudioFileErrorCode.h"

#include <array>
#include <mutex>

namespace zemtrio {

static_assert(AudioFileErrorCode::invalidData == AVERROR_INVALIDDATA);
static_assert(AudioFileErrorCode::unknown == AVERROR_UNKNOWN);

namespace FFmpeg {

PlatformError error(int code, const std::string& action) {
  std::array<char, AV_ERROR_MAX_STRING_SIZE> reason{};
  av_strerror(code, reason.data(), reason.size());
  return PlatformError(PlatformError::audioFileDomain, code, action + ": " + reason.data() + ".");
}

void check(int result, const std::string& action) {
  // Zero and above pass, since many FFmpeg calls return a count or an index on success.
  if (result < 0) throw error(result, action);
}

void silenceLog() {
  static std::once_flag once;
  // The level is global to FFmpeg's libraries, so setting it once is enough.
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

} // namespace FFmpeg

} // namespace zemtrio
