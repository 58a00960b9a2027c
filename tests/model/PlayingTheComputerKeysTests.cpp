// The computer's keys as a second keyboard: a key held is a note held, named, sounding and recorded as the MIDI
// keyboard's notes are, from its press to its release.

#include "Story.h"

#include <set>

namespace zemtrio {

namespace {

using Notes = std::vector<std::array<int, 3>>;
using Phase = LooperTransportState::Phase;

void press(Story& story, const std::vector<int>& notes) {
  for (int note : notes) story.model().computerKeys().press(note);
}
void release(Story& story, const std::vector<int>& notes) {
  for (int note : notes) story.model().computerKeys().release(note);
}
// Pressed together, held, released together; then a short breath before the next gesture.
void playChord(Story& story, const std::vector<int>& notes) {
  press(story, notes);
  story.wait(0.1);
  release(story, notes);
  story.wait(0.15);
}

} // namespace

TEST(PlayingTheComputerKeys, HeldKeysNameTheirChordWhileHeldAndItStaysAfterTheRelease) {
  Story story;
  press(story, Story::C);
  EXPECT_EQ(story.model().externalHeldMIDIs(), (std::set<int>{60, 64, 67}));
  EXPECT_EQ(story.shownChord(), "C");
  EXPECT_TRUE(story.model().selectedMIDIs().empty()) << "nothing is tapped on screen";
  story.wait(2);
  EXPECT_EQ(story.shownChord(), "C") << "held as long as the keys are";

  release(story, Story::C);
  EXPECT_TRUE(story.model().externalHeldMIDIs().empty());
  EXPECT_EQ(story.shownChord(), "C") << "remembered, as the keyboard's chords are";
  press(story, {62});
  EXPECT_EQ(story.shownChord(), "(nothing)") << "a new note after a full release starts afresh";
}

// The keyboard plays what it is sent: a note-on at the press, its note-off at the release, however long after.
TEST(PlayingTheComputerKeys, AKeySoundsOnTheKeyboardFromItsPressToItsRelease) {
  Story story;
  const std::size_t mark = story.keyboardMark();
  press(story, {60});
  press(story, {60});
  story.wait(2);
  EXPECT_EQ(story.notesSince(mark), (Notes{{0x90, 60, 100}})) << "a key repeating plays nothing more";
  release(story, {60});
  release(story, {60, 62});
  story.wait(0);
  EXPECT_EQ(story.notesSince(mark), (Notes{{0x90, 60, 100}, {0x80, 60, 0}})) << "keys not held let nothing go";

  for (int outside : {-1, 128}) press(story, {outside});
  story.model().updateSettings([](AppSettings& settings) { settings.soundEnabled = false; });
  press(story, {64});
  release(story, {64});
  story.wait(0.1);
  EXPECT_EQ(story.notesSince(mark).size(), 2U) << "no note outside MIDI's range, and none while sound is off";
}

// Without a keyboard the speakers play the note, and stop it at the release, long before the recording ends.
TEST(PlayingTheComputerKeys, WithoutAKeyboardTheSpeakersPlayTheNoteUntilItsRelease) {
  Story story;
  story.session.unplug();
  story.loudestHeard();
  press(story, {69});
  story.wait(0.2);
  EXPECT_GT(story.loudestHeard(), 0.05F);
  release(story, {69});
  story.wait(0.02); // the fade, one cycle
  story.loudestHeard();
  story.wait(0.2);
  EXPECT_EQ(story.loudestHeard(), 0.0F) << "the recording lasts 0.5 s";
}

// One hand on each keyboard plays one chord, and one gesture: both keyboards' keys must be up to end it.
TEST(PlayingTheComputerKeys, TheComputerAndTheKeyboardPlayAsOneKeyboard) {
  Story story;
  story.model().selectLearnMode(LearnMode::progression);
  story.press({60, 64});
  press(story, {67});
  EXPECT_EQ(story.shownChord(), "C");
  story.release({60, 64});
  release(story, {67});
  story.wait(0.15);
  EXPECT_TRUE(story.chordNames().empty()) << "once is no repeat";

  playChord(story, Story::C);
  EXPECT_EQ(story.chordNames(), std::vector<std::string>{"C"}) << "played twice, it joins the progression";
  playChord(story, Story::Am);
  playChord(story, Story::Am);
  EXPECT_EQ(story.chordNames(), (std::vector<std::string>{"C", "Am"}));
}

TEST(PlayingTheComputerKeys, InSoloModeAKeyPlaysItsNoteWhileHeldAndTapsNothing) {
  Story story;
  story.model().applyTemplate(Story::libraryTemplate("axis"));
  story.model().setSoloMode(true);
  const std::size_t mark = story.keyboardMark();
  press(story, {72});
  story.wait(1);
  EXPECT_EQ(story.notesSince(mark), (Notes{{0x90, 72, 100}}));
  release(story, {72});
  story.wait(0);
  EXPECT_EQ(story.notesSince(mark), (Notes{{0x90, 72, 100}, {0x80, 72, 0}}));
  EXPECT_TRUE(story.model().selectedMIDIs().empty());
}

// Keys let go where we cannot hear them (another window has the keyboard) end their notes all at once; so does the
// window leaving the screen.
TEST(PlayingTheComputerKeys, LettingGoOfEveryKeyEndsEveryNote) {
  Story story;
  const std::size_t mark = story.keyboardMark();
  press(story, {60, 64});
  story.model().computerKeys().releaseAll();
  story.wait(0);
  EXPECT_TRUE(story.model().externalHeldMIDIs().empty());
  EXPECT_EQ(story.notesSince(mark), (Notes{{0x90, 60, 100}, {0x90, 64, 100}, {0x80, 60, 0}, {0x80, 64, 0}}));

  press(story, {67});
  story.model().sceneBecameInactive();
  EXPECT_TRUE(story.model().externalHeldMIDIs().empty());
  story.wait(0.1);
  const std::size_t later = story.keyboardMark();
  press(story, {67});
  story.wait(0);
  EXPECT_EQ(story.notesSince(later), (Notes{{0x90, 67, 100}})) << "the key went up: pressed again, it plays";
}

TEST(PlayingTheComputerKeys, AKeyboardThatGoesLeavesTheComputersKeysHeld) {
  Story story;
  press(story, {60});
  story.press({64});
  story.session.unplug();
  EXPECT_EQ(story.model().externalHeldMIDIs(), std::set<int>{60});
  release(story, {60});
  EXPECT_TRUE(story.model().externalHeldMIDIs().empty());
}

// A take records the computer's keys as it records the keyboard's: the first note starts it, on channel 1.
TEST(PlayingTheComputerKeys, TheLooperRecordsTheComputersKeys) {
  Story story;
  story.model().openLooper();
  story.looper().setCountInEnabled(false);
  story.looper().recordTapped();
  story.wait(0.5);
  press(story, Story::C);
  story.wait(2);
  release(story, Story::C);
  story.press({72});
  story.wait(0.5);
  story.release({72});
  story.wait(0.1);
  story.looper().recordTapped();
  ASSERT_TRUE(story.waitUntil([&story] { return story.looperPhase() == Phase::playing; }, 1));
  const std::vector<TimedMIDIEvent>& events = story.looper().currentLoop()->layers.at(0).events;
  std::vector<std::array<int, 3>> notes;
  for (const TimedMIDIEvent& event : events) notes.push_back({event.status, event.data1, event.data2});
  EXPECT_EQ(notes, (Notes{{0x90, 60, 100},
                          {0x90, 64, 100},
                          {0x90, 67, 100},
                          {0x80, 60, 0},
                          {0x80, 64, 0},
                          {0x80, 67, 0},
                          {0x90, 72, 90},
                          {0x80, 72, 0}}));
  EXPECT_DOUBLE_EQ(events.front().time, 0) << "the first note is the loop's start";
  EXPECT_NEAR(events[3].time, 2, 1e-9);
}

} // namespace zemtrio
