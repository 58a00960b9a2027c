/*
 * Checks which stretch of the keyboard history counts as the phrase just played, or as a window of
 * recent playing. Each test builds a history from short message helpers, asks for a span at a
 * given present time and compares its start, end and held flag, and in one test its message
 * positions too.
 */
#include "loops/PhraseFinder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zemtrio {

namespace {

PlayedMessage on(double seconds, int key = 60) { return {seconds, 0x90, static_cast<std::uint8_t>(key), 80}; }
PlayedMessage off(double seconds, int key = 60) { return {seconds, 0x80, static_cast<std::uint8_t>(key), 0}; }
// Controller 64 is the sustain pedal; 127 is down and 0 is up.
PlayedMessage pedal(double seconds, bool down) {
  return {seconds, 0xB0, 64, static_cast<std::uint8_t>(down ? 127 : 0)};
}

KeyboardHistory historyOf(const std::vector<PlayedMessage>& messages) {
  KeyboardHistory history;
  for (const PlayedMessage& message : messages) history.append(message);
  return history;
}

// A span without its message positions, for the tests that look only at times.
struct Found {
  double start;
  double end;
  bool held;

  bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Found& found) {
  return out << found.start << "-" << found.end << (found.held ? " held" : "");
}

std::optional<Found> found(const std::optional<PhraseSpan>& span) {
  if (!span) return std::nullopt;
  return Found{span->start, span->end, span->held};
}

} // namespace

TEST(PhraseFinder, TheLastPhraseStartsAfterTheLastLongSilence) {
  struct Case {
    const char* what;
    std::vector<PlayedMessage> messages;
    std::optional<Found> expected;
  };
  // The present is 20 s in all cases, hence the end at 20 where something is still held. A silence
  // begins once the last key and the pedal are up: with the pedal released at 1.5, a note at 5.5
  // comes exactly 4 s later and starts a new phrase.
  const Case cases[] = {
      {"a pause of 4 s", {on(0), off(1), on(5), off(6)}, Found{5, 6, false}},
      {"a pause of 3.9 s", {on(0), off(1), on(4.9), off(6)}, Found{0, 6, false}},
      {"a key held through the pause",
       {on(0, 48), on(1), off(1.5), on(7.5), off(8), off(8.2, 48)},
       Found{0, 8.2, false}},
      {"the pedal held through the pause",
       {on(0), pedal(0.5, true), off(1), on(6), off(6.5), pedal(7, false)},
       Found{0, 7, false}},
      {"the pedal let go before the pause",
       {on(0), pedal(0.5, true), off(1), pedal(1.5, false), on(5.5), off(6)},
       Found{5.5, 6, false}},
      {"a note-on of velocity 0 releases", {on(0), {1, 0x90, 60, 0}, on(5), off(6)}, Found{5, 6, false}},
      // The same key on another channel is another key.
      {"channels apart", {on(0), {0.5, 0x91, 60, 80}, off(1), on(6), off(7), {7.5, 0x81, 60, 0}}, Found{0, 7.5, false}},
      {"a key still down", {on(0), off(1), on(10), on(11, 64)}, Found{10, 20, true}},
      {"the pedal still down", {on(10), pedal(10.5, true), off(11)}, Found{10, 20, true}},
      // A release of a key pressed before the history began changes nothing.
      {"a release without its press", {off(0.5, 50), on(1), off(2)}, Found{1, 2, false}},
      {"no note", {pedal(1, true), pedal(2, false), {3, 0xE0, 0, 70}}, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(found(PhraseFinder::lastPhrase(historyOf(c.messages), 20)), c.expected) << c.what;
}

TEST(PhraseFinder, SpansThePhraseInTheHistory) {
  const KeyboardHistory history =
      historyOf({on(0), off(1), pedal(4.5, false), on(5), {5.5, 0xE0, 0, 70}, off(6), {8, 0xE0, 0, 64}});
  // Messages 3 up to but not including 6, from 5 to 6 s. The pedal message in the pause and the
  // pitch bend at 8 s lie outside, while the bend at 5.5 s is inside.
  EXPECT_EQ(PhraseFinder::lastPhrase(history, 9), (PhraseSpan{3, 6, 5, 6, false}));
  const KeyboardHistory open = historyOf({on(1), on(2, 62), off(3)});
  // While something is held the phrase runs to now, or to its last message if that came later.
  EXPECT_EQ(PhraseFinder::lastPhrase(open, 9), (PhraseSpan{0, 3, 1, 9, true}));
  EXPECT_EQ(PhraseFinder::lastPhrase(open, 2.5), (PhraseSpan{0, 3, 1, 3, true}));
}

TEST(PhraseFinder, AWindowTakesAllThatWasPlayedInIt) {
  const KeyboardHistory history =
      historyOf({on(0), off(1), on(6), off(9), on(30), off(31), on(36), on(37, 64), off(38), off(40, 64)});
  struct Case {
    PhraseChoice choice;
    std::optional<Found> expected;
  };
  // Seen from 65 s, 30 seconds reach back to 35 and a minute to 5, so the spans start at the notes
  // at 36 and 6. Pauses inside a window do not split it. The last phrase starts at 36 because of
  // the 5 s of silence after 31.
  const Case cases[] = {
      {PhraseChoice::lastPhrase, Found{36, 40, false}},   {PhraseChoice::last30Seconds, Found{36, 40, false}},
      {PhraseChoice::lastMinute, Found{6, 40, false}},    {PhraseChoice::last5Minutes, Found{0, 40, false}},
      {PhraseChoice::last10Minutes, Found{0, 40, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(found(PhraseFinder::find(history, 65, c.choice)), c.expected) << static_cast<int>(c.choice);
  // From 70 to 100 s nothing was played, so there is no span at all.
  EXPECT_EQ(found(PhraseFinder::lastSeconds(history, 100, 30)), std::nullopt);
}

} // namespace zemtrio
