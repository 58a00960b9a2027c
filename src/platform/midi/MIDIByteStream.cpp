/*
 * Offers a strict check of a single message and a tolerant splitter for a run of bytes, both
 * relying on MIDIStatus for message lengths. The check allocates nothing; the splitter collects
 * its results in a vector and carries no state from one call to the next.
 */
#include "platform/midi/MIDIByteStream.h"

#include "midi/MIDIStatus.h"

#include <algorithm>

namespace zemtrio {

namespace MIDIByteStream {

namespace {

constexpr std::uint8_t firstRealTime = 0xF8;

MIDIShortMessage single(std::uint8_t status) { return {{status, 0, 0}, 1}; }

} // namespace

std::optional<MIDIShortMessage> message(std::span<const std::uint8_t> bytes) noexcept {
  if (bytes.empty() || bytes.size() != MIDIStatus::messageLength(bytes[0])) return std::nullopt;
  if (std::any_of(bytes.begin() + 1, bytes.end(), MIDIStatus::isStatus)) return std::nullopt;
  MIDIShortMessage result;
  std::copy(bytes.begin(), bytes.end(), result.bytes.begin());
  result.length = static_cast<std::uint8_t>(bytes.size());
  return result;
}

std::vector<MIDIShortMessage> split(std::span<const std::uint8_t> bytes) {
  std::vector<MIDIShortMessage> messages;
  MIDIShortMessage pending; // the message being assembled
  std::size_t needed = 0;   // its length once complete
  std::uint8_t runningStatus = 0;
  bool inSysEx = false;
  for (std::uint8_t byte : bytes) {
    // Real-time bytes leave pending alone: 90 3C F8 40 gives F8 first, then 90 3C 40.
    if (byte >= firstRealTime) {
      messages.push_back(single(byte));
      continue;
    }
    if (MIDIStatus::isStatus(byte)) {
      inSysEx = byte == MIDIStatus::systemExclusive;
      // Only channel statuses can run on; a status from F0 up cancels the running one. An
      // unfinished message is discarded.
      runningStatus = byte < 0xF0 ? byte : 0;
      needed = MIDIStatus::messageLength(byte);
      pending = {{byte, 0, 0}, 1};
    } else if (inSysEx) {
      continue;
    } else if (pending.length < needed) {
      pending.bytes[pending.length++] = byte;
    } else if (runningStatus != 0) {
      // A data byte after a complete channel message starts another with the same status.
      needed = MIDIStatus::messageLength(runningStatus);
      // This byte is already the first data byte, hence length 2: C0 05 06 completes C0 06 at
      // once.
      pending = {{runningStatus, byte, 0}, 2};
    } else {
      // Falling through would push the finished pending message again.
      continue; // stray
    }
    if (needed != 0 && pending.length == needed) messages.push_back(pending);
  }
  return messages;
}

} // namespace MIDIByteStream

} // namespace zemtrio
