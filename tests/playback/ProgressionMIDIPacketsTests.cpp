/*
 * Builds note events and key sets, turns them into MIDI packet lists and compares the stamps,
 * sizes and bytes with the expected ones. The first test takes its events from a real scheduler;
 * the others write them by hand, so that one rule at a time can be seen: rounding, splitting or
 * release order.
 */
#include "playback/ProgressionMIDIPackets.h"

#include "PlaybackPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace zemtrio {

namespace {

using Event = ProgressionMIDIScheduler::Event;
using Bytes = std::vector<std::uint8_t>;

// Five seconds in nanoseconds. Being non-zero, it makes a stamp that lacks the origin fail the
// comparison.
constexpr std::uint64_t origin = 5'000'000'000;

// `count` note-ons from key 0 up, all at `time`.
std::vector<Event> chord(std::size_t count, double time) {
  std::vector<Event> events;
  for (std::size_t key = 0; key < count; ++key) events.push_back({time, static_cast<int>(key), 100});
  return events;
}

std::vector<std::size_t> sizesOf(const MIDIPacketList& packets) {
  std::vector<std::size_t> sizes;
  for (const MIDIPacket& packet : packets) sizes.push_back(packet.bytes.size());
  return sizes;
}

TEST(ProgressionMIDIPackets, SimultaneousNoteOffsAndNoteOnsShareOnePacketOffsFirst) {
  ProgressionMIDIScheduler scheduler;
  const auto plan = [](int midi, double offset, double endOffset, std::uint8_t velocity) {
    return ProgressionPlaybackNotePlan{midi,     offset,       endOffset,
                                       velocity, std::nullopt, ProgressionPlaybackNotePlan::Layer::accompaniment};
  };
  // Each pair is given with its higher key first, so the ascending order expected below can't come
  // from the input order. The first pair ends at 1, just as the second begins, which brings both
  // kinds of message into one packet.
  scheduler.schedule({plan(64, 0, 1, 80), plan(60, 0, 1, 80), plan(62, 1, 2, 90), plan(59, 1, 2, 90)}, 0);
  const MIDIPacketList packets =
      ProgressionMIDIPackets::scheduled(scheduler.take(std::numeric_limits<double>::infinity()), origin);
  EXPECT_EQ(packets, (MIDIPacketList{
                         {origin, {0x90, 60, 80, 0x90, 64, 80}},
                         {origin + 1'000'000'000, {0x80, 60, 0, 0x80, 64, 0, 0x90, 59, 90, 0x90, 62, 90}},
                         {origin + 2'000'000'000, {0x80, 59, 0, 0x80, 62, 0}},
                     }));
}

TEST(ProgressionMIDIPackets, StampsAreTheOriginPlusTheEventTimeToTheNearestNanosecond) {
  // 4e-10 s is 0.4 ns and rounds down to the origin, 6e-10 s is 0.6 ns and rounds up. The last
  // time ends in a fraction of about 0.73 ns, so truncating would give 272 instead of 273.
  const struct {
    double time;
    std::uint64_t stamp;
  } cases[] = {{0, origin}, {4e-10, origin}, {6e-10, origin + 1}, {2.0727272727272723, origin + 2'072'727'273}};
  for (const auto& c : cases)
    EXPECT_EQ(ProgressionMIDIPackets::scheduled({{c.time, 60, 0}}, origin), (MIDIPacketList{{c.stamp, {0x80, 60, 0}}}))
        << c.time;
}

TEST(ProgressionMIDIPackets, MoreThanEightyMessagesAtOneTimeContinueInPacketsWithTheSameStamp) {
  // A message takes 3 bytes, so 80 fill 240. With 128, the 48 left over make 144.
  const struct {
    std::size_t count;
    std::vector<std::size_t> sizes;
  } cases[] = {{1, {3}}, {80, {240}}, {81, {240, 3}}, {128, {240, 144}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<Event> events = chord(c.count, 1);
    // A later event must open a packet of its own, even where the chord's last packet has room, as
    // with a count of 1.
    events.push_back({1.5, 60, 0});
    const MIDIPacketList packets = ProgressionMIDIPackets::scheduled(events, origin);
    std::vector<std::size_t> sizes = c.sizes;
    sizes.push_back(3);
    EXPECT_EQ(sizesOf(packets), sizes);
    for (std::size_t k = 0; k + 1 < packets.size(); ++k) EXPECT_EQ(packets[k].timeStamp, origin + 1'000'000'000);
    EXPECT_EQ(packets.back(), (MIDIPacket{origin + 1'500'000'000, {0x80, 60, 0}}));
    // The later event's packet comes last, so this index is the chord's final packet. Its last
    // message must hold key count - 1.
    const Bytes& lastOfChord = packets[c.sizes.size() - 1].bytes;
    EXPECT_EQ(Bytes(lastOfChord.end() - 3, lastOfChord.end()),
              (Bytes{0x90, static_cast<std::uint8_t>(c.count - 1), 100}));
  }
}

TEST(ProgressionMIDIPackets, ReleasesAreNoteOffsAtOnceLowestFirst) {
  EXPECT_EQ(ProgressionMIDIPackets::releases({67, 60, 64}),
            (MIDIPacketList{{0, {0x80, 60, 0, 0x80, 64, 0, 0x80, 67, 0}}}));
  EXPECT_TRUE(ProgressionMIDIPackets::releases({}).empty());

  std::set<int> keys;
  // 100 keys make 300 bytes: keys 20 to 99 fill the first packet and 100 starts the second.
  for (int key = 20; key < 120; ++key) keys.insert(key);
  const MIDIPacketList packets = ProgressionMIDIPackets::releases(keys);
  ASSERT_EQ(sizesOf(packets), (std::vector<std::size_t>{240, 60}));
  EXPECT_EQ(packets[1].timeStamp, 0U);
  EXPECT_EQ((Bytes(packets[0].bytes.begin(), packets[0].bytes.begin() + 3)), (Bytes{0x80, 20, 0}));
  EXPECT_EQ((Bytes(packets[1].bytes.begin(), packets[1].bytes.begin() + 3)), (Bytes{0x80, 100, 0}));
}

} // namespace

} // namespace zemtrio
