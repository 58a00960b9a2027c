#include "playback/ProgressionMIDIPackets.h"

#include "platform/runtime/HostClock.h"

namespace zemtrio {

namespace ProgressionMIDIPackets {

namespace {

constexpr std::uint8_t noteOn = 0x90;  // channel 1
constexpr std::uint8_t noteOff = 0x80; // channel 1

// Appends to the last packet while it has the same time stamp and room, else opens a new one.
void append(MIDIPacketList& packets, std::uint64_t timeStamp, std::uint8_t status, int note, std::uint8_t velocity) {
  if (packets.empty() || packets.back().timeStamp != timeStamp || packets.back().bytes.size() >= 3 * messagesPerPacket)
    packets.push_back({timeStamp, {}});
  packets.back().bytes.insert(packets.back().bytes.end(), {status, static_cast<std::uint8_t>(note), velocity});
}

} // namespace

MIDIPacketList scheduled(const std::vector<ProgressionMIDIScheduler::Event>& events, std::uint64_t origin) {
  MIDIPacketList packets;
  for (const ProgressionMIDIScheduler::Event& event : events)
    append(packets, origin + HostClock::durationTicks(event.time), event.velocity == 0 ? noteOff : noteOn, event.midi,
           event.velocity);
  return packets;
}

MIDIPacketList releases(const std::set<int>& keys) {
  MIDIPacketList packets;
  for (int key : keys) append(packets, 0, noteOff, key, 0);
  return packets;
}

} // namespace ProgressionMIDIPackets

} // namespace zemtrio
