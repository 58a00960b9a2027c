/*
 * Schedules messages with host-time stamps and then plays audio cycles through writeDue, checking
 * at which frame, in what order and for which destination each message comes out. Cycles are made
 * up from an index, so no audio device or real clock takes part. A message passes from schedule
 * into the queue and leaves it when a cycle reaches its frame, when its destination is not the one
 * being written, or through a flush. The key number serves as the message's identity in the
 * results.
 */
#include "platform/midi/MIDIOutputScheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace zemtrio {

namespace {

constexpr MIDIEndpointRef synth = 7;
constexpr MIDIEndpointRef other = 8;
// 48 kHz cycles of 256 frames; the first starts at host time 1 s.
constexpr double ticksPerFrame = 1e9 / 48000;
// Well above zero, so that a stamp of 0 lies before every cycle and counts as already due.
constexpr std::uint64_t start = 1'000'000'000;

// Cycle 1 starts at frame 256 and host time start + 5'333'333, the fraction of a tick being cut
// off. hostTimeOfFrame cuts in the same way, so a stamp on a cycle's first frame equals that
// cycle's host time exactly.
AudioCycle cycleNumber(std::int64_t index) {
  const auto first = index * 256;
  return {256, first, start + static_cast<std::uint64_t>(static_cast<double>(first) * ticksPerFrame), ticksPerFrame};
}

MIDIShortMessage note(std::uint8_t key) { return {{0x90, key, 100}, 3}; }

struct Written {
  std::int64_t frame;
  std::uint8_t key;
  bool operator==(const Written&) const = default;
};

struct MIDIOutputSchedulerTest : testing::Test {
  std::unique_ptr<MIDIOutputScheduler> scheduler = std::make_unique<MIDIOutputScheduler>();

  // Runs cycles [0, count) for `destination` and returns where each message went (cycle start + offset).
  std::vector<Written> run(std::int64_t count, MIDIEndpointRef destination = synth) {
    // Counting begins at cycle 0 on every call, so a second run in the same test plays the same
    // frames again and does not continue after the first.
    std::vector<Written> written;
    for (std::int64_t index = 0; index < count; ++index) {
      const AudioCycle cycle = cycleNumber(index);
      scheduler->writeDue(cycle, destination, [&](std::size_t offset, const MIDIShortMessage& message) {
        written.push_back({cycle.sampleTime + static_cast<std::int64_t>(offset), message.bytes[1]});
      });
    }
    return written;
  }

  static std::uint64_t hostTimeOfFrame(double frame) {
    return start + static_cast<std::uint64_t>(frame * ticksPerFrame);
  }
};

} // namespace

TEST_F(MIDIOutputSchedulerTest, MessagesAreWrittenAtTheFrameOfTheirTimeStamp) {
  // Frame 255.6 rounds to 256, which is past cycle 0 (frames 0 to 255), so key 3 has to wait for
  // the first frame of cycle 1. It still precedes key 4 there, because its stamp is earlier.
  const struct {
    double frame;
    std::uint8_t key;
  } sends[] = {{700.2, 1}, {10, 2}, {255.6, 3}, {256, 4}, {1023, 5}};
  for (const auto& send : sends) scheduler->schedule(synth, hostTimeOfFrame(send.frame), note(send.key));
  EXPECT_EQ(run(4), (std::vector<Written>{{10, 2}, {256, 3}, {256, 4}, {700, 1}, {1023, 5}}));
}

TEST_F(MIDIOutputSchedulerTest, NowAndLateMessagesGoAtTheFirstFrameEarliestFirst) {
  scheduler->schedule(synth, hostTimeOfFrame(300), note(1));
  run(2); // the first two cycles go by: frame 300 has passed
  scheduler->schedule(synth, 0, note(2));
  scheduler->schedule(synth, start, note(3));
  scheduler->schedule(synth, 0, note(4));
  std::vector<Written> written;
  // Cycle 2 starts at frame 512, so all three stamps lie behind it and are written at offset 0.
  // Order follows the stamps: keys 2 and 4 (both 0, in the order scheduled), then key 3 (start).
  const AudioCycle third = cycleNumber(2);
  scheduler->writeDue(third, synth, [&](std::size_t offset, const MIDIShortMessage& message) {
    written.push_back({static_cast<std::int64_t>(offset), message.bytes[1]});
  });
  EXPECT_EQ(written, (std::vector<Written>{{0, 2}, {0, 4}, {0, 3}}));
}

TEST_F(MIDIOutputSchedulerTest, FutureMessagesWaitAndTiesKeepTheirOrder) {
  for (std::uint8_t key = 1; key <= 3; ++key) scheduler->schedule(synth, hostTimeOfFrame(5000), note(key));
  // Cycles 0 to 18 end at frame 4863. Frame 5000 belongs to cycle 19, which starts at 4864, and is
  // written at offset 136.
  EXPECT_TRUE(run(19).empty());
  std::vector<Written> written;
  for (std::int64_t index = 19; index < 20; ++index)
    scheduler->writeDue(cycleNumber(index), synth, [&](std::size_t offset, const MIDIShortMessage& message) {
      written.push_back({cycleNumber(index).sampleTime + static_cast<std::int64_t>(offset), message.bytes[1]});
    });
  EXPECT_EQ(written, (std::vector<Written>{{5000, 1}, {5000, 2}, {5000, 3}}));
}

TEST_F(MIDIOutputSchedulerTest, FlushDropsOnlyWhatWasScheduledBeforeForThatDestination) {
  scheduler->schedule(synth, hostTimeOfFrame(100), note(1));
  scheduler->schedule(other, hostTimeOfFrame(100), note(2));
  // Note 2 survives the flush but is still missing below, because its destination is not the one
  // run writes for.
  scheduler->flush(synth);
  scheduler->schedule(synth, hostTimeOfFrame(200), note(3));
  EXPECT_EQ(run(1), (std::vector<Written>{{200, 3}}));
}

TEST_F(MIDIOutputSchedulerTest, MessagesForAnotherDestinationAreDroppedWhenDue) {
  scheduler->schedule(other, hostTimeOfFrame(100), note(1));
  scheduler->schedule(synth, hostTimeOfFrame(120), note(2));
  EXPECT_EQ(run(1), (std::vector<Written>{{120, 2}}));
  // The same cycle is played again for the other destination: note 1 was discarded in the first
  // run, not held back for its own destination.
  EXPECT_TRUE(run(1, other).empty());
}

// The control side learns when a destination's port may serve another: once every message is written, dropped
// or flushed, and never while one waits for its frame.
TEST_F(MIDIOutputSchedulerTest, IsDrainedOnceEverythingScheduledIsWrittenDroppedOrFlushed) {
  EXPECT_TRUE(scheduler->isDrained());
  scheduler->schedule(synth, hostTimeOfFrame(300), note(1));
  scheduler->schedule(other, hostTimeOfFrame(10), note(2));
  EXPECT_FALSE(scheduler->isDrained());
  run(1); // note 2 is dropped, note 1 waits for frame 300
  EXPECT_FALSE(scheduler->isDrained());
  scheduler->schedule(synth, hostTimeOfFrame(5000), note(3));
  scheduler->flush(synth);
  EXPECT_FALSE(scheduler->isDrained());
  // Cycle 0 ends long before frames 300 and 5000, so it is the flush that removes notes 1 and 3. A
  // flush takes effect in the next writeDue, which is why the scheduler was not yet drained just
  // before.
  run(1);
  EXPECT_TRUE(scheduler->isDrained());

  for (std::size_t i = 0; i < MIDIOutputScheduler::capacity; ++i) ASSERT_TRUE(scheduler->schedule(synth, 0, note(4)));
  EXPECT_FALSE(scheduler->schedule(synth, 0, note(5))); // the queue is full: lost, and not waited for
  EXPECT_EQ(run(1).size(), MIDIOutputScheduler::capacity);
  EXPECT_TRUE(scheduler->isDrained());
}

} // namespace zemtrio
