#include "loops/PhraseKeeping.h"

#include "PhrasePlaying.h"
#include "loops/TempoEstimator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zemtrio {

using namespace PhrasePlaying;

namespace {

const std::vector<Chord> progression = {C, Am, F, G};
constexpr double humanTiming = 0.02;
// Host seconds at which the phrases of these tests begin.
constexpr double played = 5000;

double barSeconds(const SavedLoop& loop) { return quarterNotesPerBar(loop.meter) * 60 / loop.bpm; }

std::vector<std::string> chordNames(const SavedLoop& loop) {
  std::vector<std::string> names;
  for (const AnalyzedChordSegment& segment : loop.chordSegments) names.push_back(segment.name);
  return names;
}

bool sameBytes(const PlayedMessage& message, const TimedMIDIEvent& event) {
  return message.status == event.status && message.data1 == event.data1 && message.data2 == event.data2;
}

// Where the loop's time 0 lies in host seconds: its first note-on's time before the same note played near `began`
// plus that time.
double loopOrigin(const std::vector<PlayedMessage>& messages, const SavedLoop& loop, double began) {
  const auto& events = loop.layers.front().events;
  const auto firstOn =
      std::find_if(events.begin(), events.end(), [](auto& e) { return e.kind() == MIDIMessageKind::noteOn; });
  const auto playedOn = std::find_if(messages.begin(), messages.end(), [&](const PlayedMessage& m) {
    return sameBytes(m, *firstOn) && std::abs(m.seconds - began - firstOn->time) <= 2 * humanTiming;
  });
  return playedOn->seconds - firstOn->time;
}

// Each event of the loop but those closing it at its end is a message played within a millisecond of its time; and
// every message played between the loop's start and end is in it.
void expectPlayedAsKept(const std::vector<PlayedMessage>& messages, const SavedLoop& loop, double origin) {
  std::size_t kept = 0;
  for (const TimedMIDIEvent& event : loop.layers.front().events) {
    const bool playedThere = std::any_of(messages.begin(), messages.end(), [&](const PlayedMessage& m) {
      return sameBytes(m, event) && std::abs(m.seconds - origin - event.time) <= 0.001;
    });
    const bool closing = event.time == loop.duration && event.data2 == 0;
    EXPECT_TRUE(playedThere || closing) << event.time;
    kept += playedThere ? 1 : 0;
  }
  const auto inLoop = std::count_if(messages.begin(), messages.end(), [&](const PlayedMessage& m) {
    return m.seconds >= origin && m.seconds <= origin + loop.duration;
  });
  EXPECT_EQ(kept, static_cast<std::size_t>(inLoop));
}

} // namespace

// 24 s of C Am F G at 100, one chord a bar with a melody over it, after some playing and a pause: the last phrase is
// kept as two turns of its chords, eight bars at 100.
TEST(PhraseKeeping, KeepsThePhraseJustPlayedAsALoopOfWholeBars) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::vector<PlayedMessage> messages = performed(chordPerBar({Dm, G}, 4, 2), 130, played - 12, humanTiming, seed);
    const std::vector<PlayedMessage> phrase =
        performed(chordPerBar(progression, 4, 10), 100, played, humanTiming, seed);
    messages.insert(messages.end(), phrase.begin(), phrase.end());
    KeyboardHistory history;
    append(history, messages);

    const std::optional<KeptPhrase> kept = PhraseKeeping::keep(
        history, phrase.back().seconds + 3, PhraseChoice::lastPhrase, 120, MusicalMeter::threeFour, "Kept");
    ASSERT_TRUE(kept) << seed;
    ASSERT_TRUE(kept->tempoFound) << seed;
    const SavedLoop& loop = kept->loop;
    EXPECT_NEAR(loop.bpm, 100, 1) << seed;
    EXPECT_EQ(loop.meter, MusicalMeter::fourFour) << seed;
    EXPECT_NEAR(loop.duration, 8 * barSeconds(loop), 1e-9) << seed;
    EXPECT_EQ(loop.name, "Kept");
    ASSERT_EQ(loop.layers.size(), 1u);
    EXPECT_TRUE(loop.layers.front().isBase);
    // The loop starts at the first chord, its bar lines a little ahead of those played.
    const double origin = loopOrigin(messages, loop, played);
    EXPECT_NEAR(origin, played - TempoEstimator::timing, 0.01) << seed;
    expectPlayedAsKept(messages, loop, origin);
    EXPECT_EQ(chordNames(loop), (std::vector<std::string>{"C", "Am", "F", "G", "C", "Am", "F", "G"})) << seed;
    ASSERT_TRUE(loop.key);
    EXPECT_EQ(loop.key->tonic, "C");
  }
}

TEST(PhraseKeeping, APhrasePlayedOutOfTimeIsKeptAsATakeAtTheLoopersTempo) {
  // A ritardando from 110 to 60 over ten bars.
  Score score = chordPerBar(progression, 4, 10);
  for (ScoreNote& note : score)
    for (double* beat : {&note.start, &note.end}) *beat = 60 * std::log(110 / (110 - 1.25 * *beat)) / 1.25;
  const std::vector<PlayedMessage> messages = performed(score, 60, played, humanTiming, 1);
  KeyboardHistory history;
  append(history, messages);
  const double now = messages.back().seconds + 2;
  const std::optional<KeptPhrase> kept =
      PhraseKeeping::keep(history, now, PhraseChoice::lastPhrase, 87, MusicalMeter::threeFour, "Kept");
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->tempoFound);
  const SavedLoop& loop = kept->loop;
  EXPECT_EQ(loop.bpm, 87);
  EXPECT_EQ(loop.meter, MusicalMeter::threeFour);
  // From the first note to the last release, as the looper records it.
  EXPECT_NEAR(loop.duration, messages.back().seconds - messages.front().seconds, 1e-9);
  EXPECT_EQ(loop.layers.front().events.front().time, 0);
  expectPlayedAsKept(messages, loop, messages.front().seconds);
  EXPECT_EQ(chordNames(loop).front(), "C");
}

TEST(PhraseKeeping, NotesStillHeldAreCutAtTheLoopsEnd) {
  std::vector<PlayedMessage> messages = performed(chordPerBar(progression, 4, 8), 120, played, humanTiming, 2);
  // The last chord is still held: its four keys, struck at 14 s, have no release.
  const std::vector<int> lastChord = {43, 67, 71, 74};
  std::erase_if(messages, [&](const PlayedMessage& m) {
    return m.status == 0x80 && m.seconds > played + 15.5 && std::count(lastChord.begin(), lastChord.end(), m.data1);
  });
  KeyboardHistory history;
  append(history, messages);
  const std::optional<KeptPhrase> kept =
      PhraseKeeping::keep(history, played + 16.3, PhraseChoice::lastPhrase, 90, MusicalMeter::fourFour, "Kept");
  ASSERT_TRUE(kept);
  ASSERT_TRUE(kept->tempoFound);
  const SavedLoop& loop = kept->loop;
  EXPECT_NEAR(loop.bpm, 120, 1);
  EXPECT_NEAR(loop.duration, 8 * barSeconds(loop), 1e-9);
  const std::vector<TimedMIDIEvent>& events = loop.layers.front().events;
  std::vector<int> closed;
  for (const TimedMIDIEvent& event : events)
    if (event.time == loop.duration) closed.push_back(event.data1);
  EXPECT_EQ(closed, lastChord);
  expectPlayedAsKept(messages, loop, loopOrigin(messages, loop, played));
}

TEST(PhraseKeeping, AWindowIsKeptFromItsFirstDownbeat) {
  const std::vector<PlayedMessage> messages = performed(chordPerBar(progression, 4, 20), 120, played, humanTiming, 3);
  KeyboardHistory history;
  append(history, messages);
  // The window's first note is in the middle of bar 6 (from 11 s on); the loop starts at bar 7, 12 s in.
  const std::optional<KeptPhrase> kept =
      PhraseKeeping::keep(history, played + 41, PhraseChoice::last30Seconds, 90, MusicalMeter::fourFour, "Kept");
  ASSERT_TRUE(kept);
  ASSERT_TRUE(kept->tempoFound);
  const SavedLoop& loop = kept->loop;
  EXPECT_NEAR(loop.bpm, 120, 1);
  const double origin = loopOrigin(messages, loop, played + 12);
  EXPECT_NEAR(origin, played + 12 - TempoEstimator::timing, 0.01);
  // Bars 7 to 20 hold three whole turns of the chords, and two bars more.
  EXPECT_NEAR(loop.duration, 12 * barSeconds(loop), 1e-9);
  expectPlayedAsKept(messages, loop, origin);
  EXPECT_EQ(chordNames(loop).front(), "F");
}

TEST(PhraseKeeping, KeepsNothingWhenNothingWasPlayed) {
  KeyboardHistory history;
  EXPECT_EQ(PhraseKeeping::keep(history, 10, PhraseChoice::lastPhrase, 120, MusicalMeter::fourFour, "Kept"),
            std::nullopt);
  history.append({1, 0xB0, 64, 127});
  history.append({2, 0xB0, 64, 0});
  EXPECT_EQ(PhraseKeeping::keep(history, 10, PhraseChoice::last10Minutes, 120, MusicalMeter::fourFour, "Kept"),
            std::nullopt);
}

} // namespace zemtrio
