// Naming what is played: keys tapped on screen, chords held on the keyboard, frets on the ukulele, and the chord
// that stays on screen after the hands leave the keys.

#include "Story.h"

#include <set>

namespace zemtrio {

namespace {

using Notes = std::vector<std::array<int, 3>>;

} // namespace

// Each tapped key stays selected, and the name is read from the whole selection, so the keys need
// not be down together. In identify mode the chord is only named and the strip stays empty.
TEST(IdentifyingChords, CEAndGTappedOnScreenReadC) {
  Story story;
  story.tap({60, 64, 67});
  EXPECT_EQ(story.shownChord(), "C");
  EXPECT_EQ(story.model().selectedMIDIs(), (std::set<int>{60, 64, 67}));
  EXPECT_TRUE(story.model().progression().empty()) << "naming a chord adds nothing to the progression";
  EXPECT_EQ(story.model().learnMode(), LearnMode::identify);
}

TEST(IdentifyingChords, ATappedKeySoundsOnTheKeyboardForThreeQuartersOfASecondAndUntappingIsSilent) {
  Story story;
  const std::size_t mark = story.keyboardMark();
  story.model().tapOnScreenKey(60);
  // The list is read at 0.7 s and again at 0.8 s. The first reading must lack the release and the
  // second must have it, which places it around 0.75 s.
  story.wait(0.7);
  EXPECT_EQ(story.notesSince(mark), (Notes{{0x90, 60, 100}})) << "a note-on on channel 1 at velocity 100";
  story.wait(0.1);
  EXPECT_EQ(story.notesSince(mark), (Notes{{0x90, 60, 100}, {0x80, 60, 0}})) << "released after 0.75 s";

  // The same key again takes it out of the selection. Waiting a full second leaves room for a late
  // note-on or release to show up.
  story.model().tapOnScreenKey(60);
  story.wait(1);
  EXPECT_TRUE(story.model().selectedMIDIs().empty());
  EXPECT_EQ(story.notesSince(mark).size(), 2U) << "taking a key away makes no sound";

  story.session.unplug();
  // The result is dropped: reading the level here starts the measurement anew, so the next reading
  // covers the tap alone.
  story.loudestHeard();
  story.model().tapOnScreenKey(62);
  story.wait(0.3);
  EXPECT_GT(story.loudestHeard(), 0.001F) << "without a keyboard the tap sounds through the speakers";
}

TEST(IdentifyingChords, AChordHeldOnTheKeyboardIsNamedWithItsInversionAndStaysAfterRelease) {
  Story story;
  // E, G, A and C with E lowest: the notes make Am7, and the bass adds the /E.
  story.press({64, 67, 69, 72});
  const std::optional<DetectedChord> held = story.model().detectedChord();
  ASSERT_TRUE(held);
  EXPECT_EQ(held->name, "Am7/E");
  // The tones are listed from the root upwards, not from the lowest key held, so A comes first
  // although E is in the bass.
  EXPECT_EQ(held->tones, (std::vector<ChordTone>{{"A", "Root"}, {"C", "min 3rd"}, {"E", "5th"}, {"G", "\u266d7"}}));
  EXPECT_EQ(story.model().externalHeldMIDIs(), (std::set<int>{64, 67, 69, 72}));

  story.release({72, 69});
  ASSERT_TRUE(story.model().lastIdentifiedChord());
  EXPECT_EQ(story.model().lastIdentifiedChord()->name, "Am7/E") << "two notes left held do not replace the chord";
  story.release({64, 67});
  EXPECT_TRUE(story.model().externalHeldMIDIs().empty());
  EXPECT_EQ(story.shownChord(), "Am7/E") << "the chord stays on screen after the release";
  ASSERT_TRUE(story.model().lastIdentifiedChord());
  EXPECT_EQ(story.model().lastIdentifiedChord()->name, "Am7/E");
  // These are all four notes of the chord, not the two that happened to be held last.
  EXPECT_EQ(story.model().lastIdentifiedMIDIs(), (std::vector<int>{64, 67, 69, 72}));

  // The old name goes with the first new note, before there is another chord to put in its place.
  // One D alone has no name, so the screen is empty.
  story.press({62});
  EXPECT_FALSE(story.model().lastIdentifiedChord()) << "a new note after a full release starts afresh";
  EXPECT_EQ(story.shownChord(), "(nothing)");
  // Joins the D still held: 62, 65 and 69 together are Dm.
  story.press({65, 69});
  EXPECT_EQ(story.shownChord(), "Dm");
}

// While a chord is let go key by key, the keys still down name nothing: the chord stays on screen meanwhile rather
// than blinking out and back.
TEST(IdentifyingChords, AChordLetGoKeyByKeyStaysOnScreenThroughout) {
  Story story;
  story.press({64, 67, 69, 72});
  // After 72 is let go, E, G and A are still down. Even these three must not replace the name, and
  // neither must the pair, the single key or the empty keyboard after them.
  for (int note : {72, 69, 67, 64}) {
    SCOPED_TRACE(note);
    story.release({note});
    EXPECT_EQ(story.shownChord(), "Am7/E");
  }
}

TEST(IdentifyingChords, ANoteHeldOnTwoChannelsIsHeldUntilBothLetGo) {
  Story story;
  // Holding is tracked for each channel, while the set shows the note just once. If the first
  // release cleared the note, a key still down on the other channel would be lost.
  story.press({60}, 0);
  story.press({60}, 1);
  story.release({60}, 0);
  EXPECT_EQ(story.model().externalHeldMIDIs(), (std::set<int>{60}));
  story.release({60}, 1);
  EXPECT_TRUE(story.model().externalHeldMIDIs().empty());
}

TEST(IdentifyingChords, PedalsWheelsAndPressureHoldNoNotes) {
  struct Case {
    const char* what;
    int status;
    int data1;
    int data2;
  };
  const Case cases[] = {
      {"sustain pedal down (controller 64, like the note E)", 0xB0, 64, 127},
      {"sustain pedal up", 0xB0, 64, 0},
      {"all notes off controller", 0xB0, 123, 0},
      {"key pressure on E", 0xA0, 64, 80},
      {"channel pressure", 0xD0, 64, 0},
      {"pitch bend", 0xE0, 0, 64},
      {"program change", 0xC0, 64, 0},
      {"a clock tick", 0xF8, 0, 0},
  };
  Story story;
  // C and G are held because an E would complete the chord: if the 64 in one of these messages
  // were taken for a note, the name C would appear at once.
  story.press({60, 67});
  // All cases run in one story, so something left behind by one message would also show in the
  // checks after it. The controller that turns all notes off must not empty the held keys either.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    story.session.play(c.status, c.data1, c.data2);
    EXPECT_EQ(story.model().externalHeldMIDIs(), (std::set<int>{60, 67}));
    EXPECT_EQ(story.shownChord(), "(nothing)") << "C and G alone name nothing";
  }
  // MIDI lets a keyboard send a release as a note-on with velocity 0. Read as a press, it would
  // leave the key held for ever.
  story.session.play(0x90, 60, 0);
  EXPECT_EQ(story.model().externalHeldMIDIs(), (std::set<int>{67})) << "a note-on at velocity 0 releases";
}

TEST(IdentifyingChords, KeysHeldOnTheKeyboardOutrankKeysTappedOnScreen) {
  Story story;
  story.tap(Story::C);
  story.press(Story::Am);
  // The keyboard's notes are named alone, not mixed with the three selected on screen.
  EXPECT_EQ(story.shownChord(), "Am");
  // With a selection on screen, the released chord does not stay on display as it would otherwise.
  story.release(Story::Am);
  EXPECT_EQ(story.shownChord(), "C") << "the screen's chord again";
}

TEST(IdentifyingChords, InSoloModeTapsOnlySound) {
  Story story;
  // Selected before solo mode is switched on, so there is a selection that the taps could wrongly
  // change.
  story.tap(Story::C);
  story.model().setSoloMode(true);
  story.wait(0.1);
  const std::size_t mark = story.keyboardMark();
  story.model().tapOnScreenKey(62);
  // 60 is already selected. Outside solo mode this tap would take it away in silence, while here
  // it has to sound and leave the selection alone.
  story.model().tapOnScreenKey(60);
  EXPECT_EQ(story.model().selectedMIDIs(), (std::set<int>{60, 64, 67})) << "the selection stays as it was";
  EXPECT_EQ(story.shownChord(), "C");
  story.wait(0.1);
  // Read 0.1 s after the taps, well before their releases at 0.75 s, so just the two note-ons are
  // expected.
  EXPECT_EQ(story.notesSince(mark), (Notes{{0x90, 62, 100}, {0x90, 60, 100}})) << "both taps sound";

  story.model().switchInstrument(Instrument::ukulele);
  story.loudestHeard();
  story.model().tapFret(1, 2);
  EXPECT_EQ(story.model().ukeFrets(), Ukulele::Frets{}) << "no string is set";
  EXPECT_EQ(story.model().fretFlashes(), (std::vector<UkuleleCell>{{1, 2}})) << "the cell lights up";
  // At 0.15 s the cell is still lit and at 0.2 s it is dark, which puts the end of the flash
  // between the two.
  story.wait(0.15);
  EXPECT_EQ(story.model().fretFlashes().size(), 1U);
  story.wait(0.05);
  EXPECT_TRUE(story.model().fretFlashes().empty()) << "for 0.18 s";
  EXPECT_GT(story.loudestHeard(), 0.001F) << "the ukulele note is heard";
}

TEST(IdentifyingChords, TappingTheSameFretTwiceClearsTheStringAndAnotherFretMovesIt) {
  Story story;
  story.model().switchInstrument(Instrument::ukulele);
  story.model().tapFret(0, 3);
  EXPECT_EQ(story.model().ukeFrets()[0], 3);
  // A string holds one fret at a time, so 5 replaces 3 instead of joining it.
  story.model().tapFret(0, 5);
  EXPECT_EQ(story.model().ukeFrets()[0], 5) << "another fret moves the string";
  story.model().tapFret(0, 5);
  EXPECT_EQ(story.model().ukeFrets()[0], std::nullopt) << "the same fret again clears the string";
  // That was the only string set, so no chord is being built any more.
  EXPECT_FALSE(story.model().isBuildingUkuleleChord());
  // The strings are numbered 0 to 3. 4 and -1 lie just outside and must be ignored, not used as an
  // index.
  story.model().tapFret(4, 1);
  story.model().tapFret(-1, 1);
  EXPECT_EQ(story.model().ukeFrets(), Ukulele::Frets{}) << "there are only four strings";
}

TEST(IdentifyingChords, TheUkuleleNamesItsChordsInRootPosition) {
  Story story;
  story.model().switchInstrument(Instrument::ukulele);
  story.fretTheCShape();
  // The low G string sounds below the root, so naming the chord by its lowest note would add the
  // slash.
  EXPECT_EQ(story.shownChord(), "C") << "not C/G";
  EXPECT_TRUE(story.model().hasOnScreenInput());
}

TEST(IdentifyingChords, SwitchingToTheInstrumentAlreadyShownKeepsTheInput) {
  Story story;
  story.tap(Story::C);
  // Choosing the instrument that is already shown must not run the clearing that goes with a real
  // change, which the second half of the test checks.
  story.model().switchInstrument(Instrument::piano);
  EXPECT_EQ(story.model().selectedMIDIs(), (std::set<int>{60, 64, 67}));
  EXPECT_EQ(story.shownChord(), "C");

  story.model().toggleInstrument();
  EXPECT_EQ(story.model().instrument(), Instrument::ukulele);
  EXPECT_TRUE(story.model().selectedMIDIs().empty()) << "another instrument starts with a clean input";
  EXPECT_EQ(story.shownChord(), "(nothing)");
}

TEST(IdentifyingChords, WithListeningOnAChordLetGoInProgressionModeStaysNamedForThreeSeconds) {
  Story story;
  story.model().selectLearnMode(LearnMode::progression);
  // Runs with listening off first, to show that it is the setting and not the mode alone that
  // keeps the chord.
  story.playChord(Story::G, 0.2);
  EXPECT_EQ(story.shownChord(), "(nothing)") << "listening is off: nothing is kept in progression mode";

  story.model().updateSettings([](AppSettings& settings) { settings.listenEnabled = true; });
  story.press(Story::Am);
  story.wait(0.2);
  story.release(Story::Am);
  EXPECT_EQ(story.shownChord(), "Am");
  // The time is counted from the release: still named after 2.8 s, gone after 3.1 s.
  story.wait(2.8);
  EXPECT_EQ(story.shownChord(), "Am");
  story.wait(0.3);
  EXPECT_EQ(story.shownChord(), "(nothing)") << "the heard chord fades after three seconds";
}

} // namespace zemtrio
