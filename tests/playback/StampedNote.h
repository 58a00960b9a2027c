#pragma once

#include "platform/midi/MIDIPacket.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ranges>
#include <string>
#include <thread>
#include <optional>
#include <vector>

namespace zemtrio {

// Both test servers (jackd's dummy driver, the headless PipeWire) run at 48 kHz.
inline constexpr double nanosecondsPerFrame = 1e9 / 48000;
// JACK gives times in whole microseconds: the comparison itself is that fine, some 0.05 frames (PipeWire's are
// nanoseconds).
inline constexpr double comparisonResolutionFrames = 1000 / nanosecondsPerFrame;

// How many frames from the frame nearest its stamp a note arrived, from the error in fractions of a frame.
inline long wholeFrames(double error) {
  return std::fabs(error) <= 0.5 + comparisonResolutionFrames ? 0 : std::lround(error);
}

inline bool isNote(std::uint8_t status) { return (status & 0xE0) == 0x80; }

// A note message and a host time: the one it was stamped with, or the one of the frame it arrived at.
struct StampedNote {
  std::uint64_t timeStamp = 0;
  std::array<std::uint8_t, 3> bytes{};
};

// The note messages sent with a stamp (three bytes each, several to a packet), in the order the platform writes
// them: by stamp, ties as sent.
inline std::vector<StampedNote> stampedNotes(const MIDIPacketList& sent) {
  std::vector<StampedNote> notes;
  for (const MIDIPacket& packet : sent)
    for (std::size_t at = 0; packet.timeStamp != 0 && at + 3 <= packet.bytes.size(); at += 3)
      if (isNote(packet.bytes[at]))
        notes.push_back({packet.timeStamp, {packet.bytes[at], packet.bytes[at + 1], packet.bytes[at + 2]}});
  std::ranges::stable_sort(notes, {}, &StampedNote::timeStamp);
  return notes;
}

// Arrival minus stamp of each note, in frames; none if a note arrived that is not the one sent next.
inline std::optional<std::vector<double>> errorsInFrames(const std::vector<StampedNote>& arrived,
                                                         const std::vector<StampedNote>& sent) {
  std::vector<double> errors;
  for (std::size_t i = 0; i < std::min(arrived.size(), sent.size()); ++i) {
    if (sent[i].bytes != arrived[i].bytes) return std::nullopt;
    errors.push_back((static_cast<double>(arrived[i].timeStamp) - static_cast<double>(sent[i].timeStamp)) /
                     nanosecondsPerFrame);
  }
  return errors;
}

// The errors' median and largest, how many are at the nearest frame, and the server's xruns; `server` says which
// ran, `what` what was played.
inline void reportStampErrors(const std::vector<double>& errors, std::size_t sent, std::size_t arrived,
                              const std::string& server, const std::string& what, int xruns) {
  const auto size = [](double error) { return std::fabs(error); };
  std::vector<double> sorted = errors;
  std::ranges::sort(sorted);
  const double median = sorted[sorted.size() / 2];
  const double largest = std::ranges::max(errors, {}, size);
  std::printf("%s; nproc %u\n", server.c_str(), std::thread::hardware_concurrency());
  std::printf("%-32s %zu sent with a stamp, %zu arrived (%s)\n", "notes", sent, arrived, what.c_str());
  std::printf("%-32s %ld frames (%+.3f)\n", "arrival - stamp, median", wholeFrames(median), median);
  std::printf("%-32s %ld frames (%+.3f)\n", "arrival - stamp, largest", wholeFrames(largest), largest);
  std::printf("%-32s %ld of %zu\n", "at the frame nearest the stamp",
              static_cast<long>(std::ranges::count(errors | std::views::transform(wholeFrames), 0L)), errors.size());
  std::printf("%-32s %d\n", "xruns", xruns);
}

} // namespace zemtrio
