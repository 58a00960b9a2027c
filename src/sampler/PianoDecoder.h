#pragma once

#include "platform/audio/PCMBuffer.h"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>

namespace zemtrio {

// How a piano bank's notes are decoded: each note in the recordings' format (which the loader converts to the
// bank's rate, PianoBankLoader::atRate), or, from a source that keeps notes converted (the decoded sample cache), at
// the rate asked. Either way a call may throw; it is the note's failure.
class PianoDecoder {
public:
  using Decode = std::function<std::shared_ptr<const PCMBuffer>(int midi)>;
  using DecodeAtRate = std::function<std::shared_ptr<const PCMBuffer>(int midi, double sampleRate)>;

  // Notes in the recordings' format only (tests' made-up notes, or any decoding function).
  template <typename Function>
  requires std::convertible_to<Function, Decode> &&
      (!std::same_as<std::decay_t<Function>, PianoDecoder>)PianoDecoder(Function decode)
      : decode_(std::move(decode)) {}
  // Notes in the recordings' format, and at any rate asked.
  PianoDecoder(Decode decode, DecodeAtRate decodeAtRate)
      : decode_(std::move(decode)), decodeAtRate_(std::move(decodeAtRate)) {}

  // The note in the recordings' format.
  std::shared_ptr<const PCMBuffer> operator()(int midi) const { return decode_(midi); }
  // The note at `sampleRate`; none when this decoder gives the recordings' format only.
  const std::optional<DecodeAtRate>& atRate() const noexcept { return decodeAtRate_; }

private:
  Decode decode_;
  std::optional<DecodeAtRate> decodeAtRate_;
};

} // namespace zemtrio
