#pragma once

#include <stdexcept>
#include <string>

namespace zemtrio {

// An error at the platform boundary (files, audio, MIDI): a domain, a code and a description for the user.
// The platform layer throws it; asynchronous results carry it as a value.
class PlatformError : public std::runtime_error {
public:
  // The audio engine and capture.
  static constexpr const char* audioDomain = "ZemtrioAudio";
  // The local store.
  static constexpr const char* storageDomain = "ZemtrioStorage";
  // Reading and writing audio files; codes are FFmpeg's (negative AVERROR values).
  static constexpr const char* audioFileDomain = "ZemtrioAudioFile";

  PlatformError(std::string domain, int code, const std::string& localizedDescription)
      : std::runtime_error(localizedDescription), domain_(std::move(domain)), code_(code) {}

  const std::string& domain() const noexcept { return domain_; }
  int code() const noexcept { return code_; }
  std::string localizedDescription() const { return what(); }

private:
  std::string domain_;
  int code_;
};

} // namespace zemtrio
