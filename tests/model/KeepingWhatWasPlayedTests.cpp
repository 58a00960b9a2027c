// "Keep that": a pianist plays without recording, then keeps what was played as a loop with its tempo and chords.

#include "Story.h"

#include "loops/PhrasePlaying.h"

#include <cmath>

namespace zemtrio {

namespace {

// The messages played on the virtual keyboard, each at its own time on the virtual clock.
void perform(Story& story, const std::vector<PlayedMessage>& messages) {
  for (const PlayedMessage& message : messages) {
    if (message.seconds > story.now()) story.wait(message.seconds - story.now());
    story.session.play(message.status, message.data1, message.data2);
  }
}

std::vector<std::string> chordsOf(const SavedLoop& loop) {
  std::vector<std::string> names;
  for (const AnalyzedChordSegment& segment : loop.chordSegments) names.push_back(segment.name);
  return names;
}

} // namespace

// 24 s of C Am F G at 100 BPM, played as a pianist would (a chord a bar and a melody, timing off by up to 15 ms),
// then "Keep that": 8 bars at 100 BPM, C Am F G twice, every event where it was played.
TEST(KeepingWhatWasPlayed, TheLastPhraseBecomesALoopWithItsTempoAndChords) {
  using namespace PhrasePlaying;
  Story story;
  const std::vector<PlayedMessage> played =
      performed(chordPerBar({C, Am, F, G}, 4, 10), 100, story.now() + 1, 0.015, 7);
  perform(story, played);
  story.wait(0.5);
  story.model().keepThat(PhraseChoice::lastPhrase);

  EXPECT_EQ(story.model().workspace(), AppWorkspace::looper);
  ASSERT_TRUE(story.looper().currentLoop());
  const SavedLoop& loop = *story.looper().currentLoop();
  EXPECT_NEAR(loop.bpm, 100, 1);
  EXPECT_EQ(loop.meter, MusicalMeter::fourFour);
  EXPECT_NEAR(loop.duration, 8 * 4 * 60 / loop.bpm, 0.001);
  EXPECT_EQ(chordsOf(loop), (std::vector<std::string>{"C", "Am", "F", "G", "C", "Am", "F", "G"}));
  EXPECT_EQ(story.model().notice().text(), "Kept 8 bars at 100 BPM");
  EXPECT_TRUE(story.model().hasUnsavedLoop()) << "kept as a take is: not yet saved";

  // Each event at the time it was played, counted from the loop's start (the first event's own message).
  const std::vector<TimedMIDIEvent>& events = loop.layers.at(0).events;
  ASSERT_FALSE(events.empty());
  const auto playedAt = [&](const TimedMIDIEvent& event, double from) {
    for (const PlayedMessage& message : played)
      if (message.status == event.status && message.data1 == event.data1 && message.seconds >= from - 0.002 &&
          std::abs(message.seconds - (from + event.time)) < 0.001)
        return true;
    return false;
  };
  const auto first = std::find_if(played.begin(), played.end(), [&](const PlayedMessage& message) {
    return message.status == events.front().status && message.data1 == events.front().data1;
  });
  ASSERT_NE(first, played.end());
  const double start = first->seconds - events.front().time;
  const double end = start + loop.duration;
  for (const TimedMIDIEvent& event : events) {
    const bool closedAtTheEnd = std::abs(event.time - loop.duration) < 0.000001 && event.status == 0x80;
    EXPECT_TRUE(closedAtTheEnd || playedAt(event, start)) << event.time;
  }
  const auto within = std::count_if(played.begin(), played.end(), [&](const PlayedMessage& message) {
    return message.seconds >= start - 0.0005 && message.seconds <= end;
  });
  EXPECT_GE(static_cast<long>(events.size()), within) << "nothing played in the loop's span is lost";
}

// Nothing played: nothing kept, and the window says so. An unsaved take in the looper is asked about first.
TEST(KeepingWhatWasPlayed, NothingPlayedIsSaidAndAnUnsavedTakeIsAskedAboutFirst) {
  Story story;
  story.model().keepThat(PhraseChoice::lastPhrase);
  EXPECT_EQ(story.model().notice().text(), AppModel::nothingToKeep);
  EXPECT_EQ(story.model().workspace(), AppWorkspace::learn);

  story.model().openLooper();
  story.recordCThenAm();
  ASSERT_TRUE(story.model().hasUnsavedLoop());
  const SavedLoop take = *story.looper().currentLoop();
  story.playChord({65, 69, 72}, 1);
  story.model().keepThat(PhraseChoice::last30Seconds);
  ASSERT_TRUE(story.model().loopAwaitingConfirmation());
  EXPECT_EQ(story.looper().currentLoop()->id, take.id) << "the take stays until the user says";
  story.model().confirmLoadLoop();
  EXPECT_NE(story.looper().currentLoop()->id, take.id);
}

// Off, nothing is kept (and what was kept is forgotten); the length is the setting's.
TEST(KeepingWhatWasPlayed, TheSettingTurnsKeepingOffAndSetsItsLength) {
  Story story;
  story.playChord({60, 64, 67}, 0.5);
  story.model().updateSettings([](AppSettings& s) { s.keepWhatIPlay = false; });
  story.playChord({57, 60, 64}, 0.5);
  story.model().keepThat(PhraseChoice::last30Seconds);
  EXPECT_EQ(story.model().notice().text(), AppModel::nothingToKeep);

  story.model().updateSettings([](AppSettings& s) {
    s.keepWhatIPlay = true;
    s.keepMinutes = 1;
  });
  story.playChord({60, 64, 67}, 0.5);
  story.wait(61);
  story.playChord({57, 60, 64}, 0.5);
  story.model().keepThat(PhraseChoice::last5Minutes);
  ASSERT_TRUE(story.looper().currentLoop());
  EXPECT_EQ(story.looper().currentLoop()->layers.at(0).events.size(), 6U) << "a minute's worth only";
}

} // namespace zemtrio
