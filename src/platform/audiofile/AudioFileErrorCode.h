#pragma once

namespace zemtrio {

// Codes of audio file errors (PlatformError::audioFileDomain) that code outside the FFmpeg module raises itself:
// FFmpeg's own values (AVERROR_INVALIDDATA, AVERROR_UNKNOWN), so that every audio file error is one of FFmpeg's.
// The module checks that they match.
namespace AudioFileErrorCode {

constexpr int tag(char a, char b, char c, char d) {
  return -static_cast<int>(static_cast<unsigned>(a) | static_cast<unsigned>(b) << 8 | static_cast<unsigned>(c) << 16 |
                           static_cast<unsigned>(d) << 24);
}

inline constexpr int invalidData = tag('I', 'N', 'D', 'A');
inline constexpr int unknown = tag('U', 'N', 'K', 'N');

} // namespace AudioFileErrorCode

} // namespace zemtrio
