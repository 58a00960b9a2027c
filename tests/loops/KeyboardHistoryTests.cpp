/*
 * Exercises a time-ordered store of played messages that is bounded three ways: by age against the
 * newest message, by count and by memory held in chunks. The tests append messages in rising time
 * and then read back positions, times or byte totals. Trimming happens as messages are appended,
 * so a changed length shows only after the next append.
 */
#include "loops/KeyboardHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace zemtrio {

namespace {

// The status 0x90 is a note-on on the first MIDI channel. Tests that care only about times leave
// the key at its default.
PlayedMessage note(double seconds, int key = 60) { return {seconds, 0x90, static_cast<std::uint8_t>(key), 80}; }

std::vector<double> timesOf(const KeyboardHistory& history) {
  std::vector<double> times;
  for (std::size_t position = 0; position < history.size(); ++position) times.push_back(history[position].seconds);
  return times;
}

} // namespace

TEST(KeyboardHistory, OlderMessagesThanItsLengthGoFirst) {
  KeyboardHistory history(60);
  for (const double seconds : {100.0, 130.0, 159.0, 160.0, 161.0}) history.append(note(seconds));
  // 161 - 60 = 101: the message at 100 is older than a minute before the last one.
  EXPECT_EQ(timesOf(history), (std::vector<double>{130, 159, 160, 161}));
  history.append(note(230));
  EXPECT_EQ(timesOf(history), (std::vector<double>{230}));
}

// One history runs through the whole table, so a refused length must leave the one set by an
// earlier row: 45 is refused and 60 stays.
TEST(KeyboardHistory, KeepsOnlyTheLengthsItOffers) {
  KeyboardHistory history;
  EXPECT_EQ(history.length(), 600);
  struct Case {
    double seconds;
    bool taken;
    double length;
  };
  const Case cases[] = {{300, true, 300}, {60, true, 60},   {45, false, 60},
                        {-60, false, 60}, {1e9, false, 60}, {std::numeric_limits<double>::quiet_NaN(), false, 60},
                        {600, true, 600}};
  for (const Case& c : cases) {
    EXPECT_EQ(history.setLength(c.seconds), c.taken) << c.seconds;
    EXPECT_EQ(history.length(), c.length) << c.seconds;
  }
  // The constructor has no result to report a refusal with, so a length that is not offered falls
  // back to 600.
  EXPECT_EQ(KeyboardHistory(7).length(), 600);

  // A shorter length lets the older messages go at the next message.
  for (int second = 0; second <= 200; second += 10) history.append(note(second));
  history.setLength(60);
  // 205 - 60 = 145, so of the messages ten seconds apart the one at 150 is the oldest left.
  history.append(note(205));
  EXPECT_EQ(history[0].seconds, 150);
}

TEST(KeyboardHistory, KeepsChannelMessagesOnly) {
  KeyboardHistory history;
  const PlayedMessage kept[] = {{1, 0x80, 60, 0}, {2, 0xB0, 64, 127}, {3, 0xE5, 0, 64}, {4, 0xC0, 5, 0}};
  // 0xF8 is a system message and 0x40 has no status bit. The last two are note-ons whose times are
  // not finite, which could not be ordered or aged.
  const PlayedMessage left[] = {{5, 0xF8, 0, 0},
                                {6, 0x40, 0, 0},
                                {std::numeric_limits<double>::infinity(), 0x90, 60, 1},
                                {std::numeric_limits<double>::quiet_NaN(), 0x90, 60, 1}};
  for (const PlayedMessage& message : kept) history.append(message);
  for (const PlayedMessage& message : left) history.append(message);
  ASSERT_EQ(history.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(history[i], kept[i]);
}

TEST(KeyboardHistory, FindsTheFirstMessageAtOrAfterATime) {
  KeyboardHistory history;
  for (const double seconds : {1.0, 2.0, 2.0, 3.5}) history.append(note(seconds));
  struct Case {
    double seconds;
    std::size_t position;
  };
  // Of the two messages at 2 the earlier position is found, and a time after the last message
  // gives the size, 4.
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{1.5, 1}, Case{2, 1}, Case{3, 3}, Case{3.5, 3}, Case{4, 4}})
    EXPECT_EQ(history.firstAtOrAfter(c.seconds), c.position) << c.seconds;
  EXPECT_EQ(KeyboardHistory().firstAtOrAfter(0), 0u);
}

// A flooding device: the count bound holds, the newest stay, and memory stops growing at some 16 MB.
TEST(KeyboardHistory, HoldsAtMostItsCountInBoundedMemory) {
  KeyboardHistory history;
  const std::size_t flood = KeyboardHistory::mostMessages + 3 * KeyboardHistory::chunkMessages + 7;
  std::size_t largest = 0;
  for (std::size_t i = 0; i < flood; ++i) {
    // A thousand messages a second: ten minutes hold 600,000, so the count is what bounds them.
    history.append(note(static_cast<double>(i) * 0.0001, static_cast<int>(i % 128)));
    largest = std::max(largest, history.memoryBytes());
  }
  EXPECT_EQ(history.size(), KeyboardHistory::mostMessages);
  // Each message over the bound pushes out the oldest, so the first one left has the index flood -
  // mostMessages. Both sides compute the time in the same way, so exact equality holds.
  EXPECT_EQ(history[0].seconds, static_cast<double>(flood - KeyboardHistory::mostMessages) * 0.0001);
  EXPECT_EQ(history[history.size() - 1].seconds, static_cast<double>(flood - 1) * 0.0001);
  const std::size_t fullChunks = KeyboardHistory::mostMessages / KeyboardHistory::chunkMessages + 1;
  EXPECT_LE(largest, (fullChunks + 2) * KeyboardHistory::chunkMessages * sizeof(PlayedMessage));
  EXPECT_LE(largest, 17'000'000u);
}

TEST(KeyboardHistory, GivesBackMemoryAsOldMessagesGo) {
  KeyboardHistory history(60);
  // The last message comes just before 40 seconds, so all 200,000 lie within the minute and none
  // may go yet.
  for (int i = 0; i < 200'000; ++i) history.append(note(i * 0.0002));
  const std::size_t busy = history.memoryBytes();
  EXPECT_GE(busy, 200'000 * sizeof(PlayedMessage));
  // Two minutes later one message remains: a chunk for it and the spare.
  history.append(note(160));
  EXPECT_EQ(history.size(), 1u);
  EXPECT_LE(history.memoryBytes(), 2 * KeyboardHistory::chunkMessages * sizeof(PlayedMessage));
  // Clearing gives up the spare chunk too, so no bytes remain.
  history.clear();
  EXPECT_EQ(history.memoryBytes(), 0u);
  EXPECT_TRUE(history.empty());
}

} // namespace zemtrio
