// Building a progression from the keyboard: in progression mode a chord joins when it is played twice in a row,
// each time as its own gesture, and counts once it has stood for 0.35 s or been let go.

#include "Story.h"

namespace zemtrio {

namespace {

using Names = std::vector<std::string>;

} // namespace

TEST(ConfirmingChords, WhatJoinsTheProgressionFromTheKeyboard) {
  struct Case {
    const char* what;
    std::function<void(Story&)> play;
    Names expected;
  };
  // Each story plays gestures in a fresh progression. Two gestures in a row with the same chord
  // name make one entry and are then used up.
  const std::vector<Case> cases = {
      {"C twice, each held past the settle time", [](Story& s) { s.playChordTwice(Story::C, 0.5); }, {"C"}},
      {"C twice, each let go before the settle time", [](Story& s) { s.playChordTwice(Story::C, 0.1); }, {"C"}},
      {"C held once, then C let go at once",
       [](Story& s) {
         // The two ways to count are mixed: the first C counts by standing for 0.35 s, the second
         // by being let go after 0.05 s.
         s.playChord(Story::C, 0.5);
         s.playChord(Story::C, 0.05);
       },
       {"C"}},
      {"C three times: the third only waits",
       [](Story& s) {
         for (int k = 0; k < 3; ++k) s.playChord(Story::C);
       },
       {"C"}},
      {"C four times: twice C",
       [](Story& s) {
         for (int k = 0; k < 4; ++k) s.playChord(Story::C);
       },
       {"C", "C"}},
      {"C, Am, C",
       [](Story& s) {
         // Am takes the place of the waiting C, so the last C is again the first of a pair.
         s.playChord(Story::C);
         s.playChord(Story::Am);
         s.playChord(Story::C);
       },
       {}},
      {"C, then C over E (another name)",
       [](Story& s) {
         s.playChord(Story::C);
         s.playChord(Story::COverE);
       },
       {}},
      {"C, a stray single note, C",
       [](Story& s) {
         // One note is no chord and leaves the waiting C in place.
         s.playChord(Story::C);
         s.playChord({62});
         s.playChord(Story::C);
       },
       {"C"}},
      {"C, the sustain pedal down and up, C",
       [](Story& s) {
         s.playChord(Story::C);
         s.session.play(0xB0, 64, 127);
         s.session.play(0xB0, 64, 0);
         s.playChord(Story::C);
       },
       {"C"}},
      {"C twice, let go with note-ons at velocity 0",
       [](Story& s) {
         // A note-on at velocity 0 has to lift the key; otherwise the keys would stay down and the
         // second press would not be a gesture of its own.
         for (int k = 0; k < 2; ++k) {
           s.press(Story::C);
           s.wait(0.1);
           for (int note : Story::C) s.session.play(0x90, note, 0);
           s.wait(0.15);
         }
       },
       {"C"}},
      {"one gesture with a key lifted and pressed again while the others stay down",
       [](Story& s) {
         // A gesture lasts until all keys are up. 60 and 64 stay down here, so C stands twice but
         // counts once.
         s.press(Story::C);
         s.wait(0.5);
         s.release({67});
         s.press({67});
         s.wait(0.5);
         s.release(Story::C);
       },
       {}},
      {"C settles, B joins it (Cmaj7), then Cmaj7",
       [](Story& s) {
         // C has already counted after 0.35 s when B is added. The gesture then waits under its
         // later name, Cmaj7, which the next gesture repeats.
         s.press(Story::C);
         s.wait(0.5);
         s.press({71});
         s.wait(0.5);
         s.release(Story::Cmaj7);
         s.wait(0.15);
         s.playChord(Story::Cmaj7);
       },
       {"Cmaj7"}},
      {"C on channel 1, then C on channel 2",
       [](Story& s) {
         s.playChord(Story::C);
         s.press(Story::C, 1);
         s.wait(0.1);
         s.release(Story::C, 1);
       },
       {"C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Story story;
    story.model().selectLearnMode(LearnMode::progression);
    c.play(story);
    // Longer than the settle time, so a chord that was still settling would show up in the result.
    story.wait(0.5);
    EXPECT_EQ(story.chordNames(), c.expected);
  }
}

TEST(ConfirmingChords, AHeldRepeatJoinsWhenItHasStoodForAThirdOfASecond) {
  Story story;
  story.model().selectLearnMode(LearnMode::progression);
  story.playChord(Story::C);
  story.press(Story::C);
  story.wait(0.3);
  EXPECT_TRUE(story.model().progression().empty()) << "still settling";
  // 0.3 + 0.06 = 0.36 s, just past the 0.35 s a held chord needs.
  story.wait(0.06);
  EXPECT_EQ(story.chordNames(), Names{"C"}) << "joined while still held";
  story.release(Story::C);
  story.wait(0.5);
  EXPECT_EQ(story.chordNames(), Names{"C"}) << "letting go does not add it again";
}

TEST(ConfirmingChords, ConfirmedChordsCarryTheirNotesNumeralsAndTheKey) {
  struct Case {
    const char* what;
    std::optional<KeyState> startKey;
    std::vector<std::vector<int>> chords;
    Names romans;
    const char* key;
  };
  const Case cases[] = {
      {"C then G", std::nullopt, {Story::C, Story::G}, {"I", "V"}, "C major"},
      {"C then Am", std::nullopt, {Story::C, Story::Am}, {"I", "vi"}, "C major"},
      {"Am then C", std::nullopt, {Story::Am, Story::C}, {"i", "III"}, "A minor"},
      {"C in a key locked to G major", KeyState{"G", KeyMode::major, true}, {Story::C}, {"IV"}, "G major (locked)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Story story;
    story.model().selectLearnMode(LearnMode::progression);
    if (c.startKey) story.model().setKey(*c.startKey);
    for (const std::vector<int>& chord : c.chords) story.playChordTwice(chord);
    EXPECT_EQ(story.romans(), c.romans);
    EXPECT_EQ(story.keyName(), c.key);
    ASSERT_EQ(story.model().progression().size(), c.chords.size());
    for (std::size_t k = 0; k < c.chords.size(); ++k)
      EXPECT_EQ(story.model().progression()[k].voicingMIDIs, c.chords[k]) << "the notes as played";
  }
}

TEST(ConfirmingChords, InIdentifyModeARepeatedChordIsOnlyNamed) {
  Story story;
  story.playChordTwice(Story::C);
  story.wait(0.5);
  EXPECT_TRUE(story.model().progression().empty());
  EXPECT_EQ(story.model().learnMode(), LearnMode::identify);
  EXPECT_EQ(story.shownChord(), "C");
}

TEST(ConfirmingChords, LeavingProgressionModeForgetsTheChordWaitingForItsRepeat) {
  Story story;
  story.model().selectLearnMode(LearnMode::progression);
  // This C waits for its repeat when the mode changes. The next one is therefore a first C, and
  // only the third completes a pair.
  story.playChord(Story::C);
  story.model().selectLearnMode(LearnMode::identify);
  story.model().selectLearnMode(LearnMode::progression);
  story.playChord(Story::C);
  EXPECT_TRUE(story.model().progression().empty()) << "the first C was forgotten";
  story.playChord(Story::C);
  EXPECT_EQ(story.chordNames(), Names{"C"});
}

TEST(ConfirmingChords, ConfirmingByHandTakesTheKeyboardsNotesBeforeTheScreens) {
  Story story;
  story.tap(Story::C);
  story.press(Story::Am);
  // Confirming by hand needs no repeat. Am is still held on the keyboard while C is selected on
  // the screen, and the held notes win.
  story.model().confirmChord();
  ASSERT_EQ(story.chordNames(), Names{"Am"});
  EXPECT_EQ(story.model().progression()[0].voicingMIDIs, Story::Am);
  EXPECT_EQ(story.model().learnMode(), LearnMode::progression);
  EXPECT_TRUE(story.model().selectedMIDIs().empty()) << "the screen's input is cleared";
  // With the keys released, the second confirmation finds nothing on the keyboard and uses the
  // notes tapped on the screen.
  story.release(Story::Am);

  story.tap({65, 69, 72});
  story.model().confirmChord();
  ASSERT_EQ(story.chordNames(), (Names{"Am", "F"}));
  EXPECT_EQ(story.model().progression()[1].voicingMIDIs, (std::vector<int>{65, 69, 72}));
}

TEST(ConfirmingChords, AChordConfirmedOnTheUkuleleIsStrummedAndKeepsNoVoicing) {
  Story story;
  story.model().switchInstrument(Instrument::ukulele);
  story.fretTheCShape();
  story.wait(1);
  // This reading is thrown away, so the one at the end measures the strum and not the sound from
  // fretting the shape.
  story.loudestHeard();
  story.model().confirmChord();
  ASSERT_EQ(story.chordNames(), Names{"C"});
  EXPECT_FALSE(story.model().progression()[0].voicingMIDIs) << "the ukulele's notes are not a piano voicing";
  EXPECT_EQ(story.model().ukeFrets(), Ukulele::Frets{}) << "the fretboard is cleared";
  story.wait(0.5);
  EXPECT_GT(story.loudestHeard(), 0.001F) << "the chord is strummed";
}

} // namespace zemtrio
