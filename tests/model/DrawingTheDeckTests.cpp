// What the instrument deck draws, from the model's state: which keys and cells are marked and how they are named.

#include "Story.h"

#include "model/DeckHighlights.h"
#include "model/FretCellFace.h"
#include "model/PianoKeyFace.h"
#include "theory/ChordEngine.h"

namespace zemtrio {

namespace {

// Each call builds the highlights afresh from the model's present state and derives the faces from
// the model and those highlights. A test therefore changes the model and simply asks again. A face
// or a set of highlights copied into a local keeps showing the moment at which it was taken.
struct DeckStory : Story {
  using Story::Story;
  DeckHighlights highlights() { return DeckHighlights::of(model()); }
  // The keys start at MIDI note 21, so the place in the list is midi - 21: middle C, 60, is at
  // index 39. A note below 21 wraps round to a huge index, which at() rejects with an exception,
  // as it does a note above the last key.
  PianoKeyFace key(int midi) { return PianoKeyFace::keyboard(model(), highlights()).at(static_cast<std::size_t>(midi - 21)); }
  FretCellFace cell(int string, int fret) {
    // The cells lie string after string, 13 to a string for frets 0 to 12, so string 3, fret 3 is
    // at 3 * 13 + 3 = 42. A fret of 13 would read the next string's open cell without any error.
    return FretCellFace::fretboard(model(), highlights()).at(static_cast<std::size_t>(string * 13 + fret));
  }
  // Skips the keys without a name and keeps keyboard order, low to high, so comparing the whole
  // list also shows that no further key is named.
  std::vector<std::string> namedKeys() {
    std::vector<std::string> names;
    for (const PianoKeyFace& face : PianoKeyFace::keyboard(model(), highlights()))
      if (!face.name.empty()) names.push_back(face.name);
    return names;
  }
};

} // namespace

TEST(DrawingTheDeck, TheKeyboardLaysOut88KeysWithBlackKeysOnTheBoundaries) {
  DeckStory story;
  const std::vector<PianoKeyFace> keys = PianoKeyFace::keyboard(story.model(), story.highlights());
  ASSERT_EQ(keys.size(), 88U);
  // 52 white keys leave 36 black ones out of the 88.
  EXPECT_EQ(std::ranges::count(keys, false, &PianoKeyFace::black), 52);
  EXPECT_EQ(keys.front().midi, 21);
  EXPECT_DOUBLE_EQ(keys.front().x, 0);
  // A#0 sits across the line after A0; middle C is the 24th white key.
  EXPECT_DOUBLE_EQ(keys[1].x, 1 - 0.31);
  // Positions and widths are in white-key widths. Starting 0.31 left of the line at 1 and 0.62
  // wide, the black key reaches from 0.69 to 1.31, centred on the line.
  EXPECT_DOUBLE_EQ(keys[1].width, 0.62);
  // The first white key is at 0, so the 24th starts at 23: A0 and B0, then three octaves of seven.
  EXPECT_DOUBLE_EQ(story.key(60).x, 23);
  EXPECT_EQ(story.key(60).accessibleName, "C4");
  EXPECT_EQ(story.key(60).accessibleValue, "");
}

TEST(DrawingTheDeck, ATappedKeyIsPressedAndNamedWithItsOctave) {
  DeckStory story;
  story.tap({53});
  const PianoKeyFace f3 = story.key(53);
  EXPECT_TRUE(f3.pressed);
  EXPECT_EQ(f3.name, "F3");
  EXPECT_EQ(f3.accessibleValue, "Pressed");
  EXPECT_TRUE(story.key(54).name.empty());
}

TEST(DrawingTheDeck, HeldNotesOfAChordAreNamedExactlyAndNoOtherKey) {
  DeckStory story;
  story.press(Story::C);
  EXPECT_EQ(story.namedKeys(), (std::vector<std::string>{"C4", "E4", "G4"}));
  // Held keys are marked as exact notes. Were their pitch classes filled in as well, every C, E
  // and G on the keyboard would be marked, so the two sets are checked together.
  EXPECT_EQ(story.highlights().highlightedMIDIs, (std::set<int>{60, 64, 67}));
  EXPECT_TRUE(story.highlights().highlightedPitchClasses.empty());
}

TEST(DrawingTheDeck, AStepWithoutVoicingMarksItsPitchClassesOnEveryOctaveByBareName) {
  DeckStory story;
  story.model().applyTemplate(Story::libraryTemplate("axis"));
  // Rewinding to the first step cuts the strip down to it and selects it, and the selected step is
  // what the deck then shows.
  story.model().rewind(story.model().progression().front().id);
  ASSERT_TRUE(story.highlights().highlightedProgressionStep);
  EXPECT_EQ(story.highlights().highlightedProgressionStep->name, "C");
  // Note 40 is pitch class 40 % 12 = 4, the E of C major, although nothing was played in that
  // octave. Note 41 is pitch class 5, F, which the chord does not hold.
  const PianoKeyFace e2 = story.key(40);
  EXPECT_TRUE(e2.chordTone);
  EXPECT_FALSE(e2.pressed);
  EXPECT_EQ(e2.name, "E");
  EXPECT_EQ(e2.accessibleValue, "Chord tone");
  EXPECT_FALSE(story.key(41).chordTone);
}

TEST(DrawingTheDeck, APreviewedSuggestionMarksItsPitchClassesInsteadOfNotes) {
  DeckStory story;
  story.model().selectLearnMode(LearnMode::progression);
  // A suggestion needs a chord to follow, so C is put into the strip first.
  story.playChordTwice(Story::C);
  ASSERT_EQ(story.chordNames(), std::vector<std::string>{"C"});
  const std::vector<Suggestion> suggestions = story.model().suggestions();
  ASSERT_FALSE(suggestions.empty());
  story.model().previewSuggestion(suggestions.front());
  const DeckHighlights highlights = story.highlights();
  EXPECT_TRUE(highlights.highlightedMIDIs.empty());
  // The expected pitch classes come from the suggestion's own name, so the check holds whichever
  // chord is suggested first. The set drops order and repeats.
  const std::vector<int> expected = ChordEngine::pitchClasses(suggestions.front().name);
  EXPECT_EQ(highlights.highlightedPitchClasses, std::set<int>(expected.begin(), expected.end()));
}

TEST(DrawingTheDeck, AUkuleleChordBeingBuiltShowsItsFretsAndTheOpenStrings) {
  DeckStory story;
  story.model().switchInstrument(Instrument::ukulele);
  story.model().tapFret(3, 3);
  EXPECT_EQ(story.cell(3, 3).dot, FretCellFace::Dot::selected);
  // As soon as one string is fretted, the untouched ones count as sounding open.
  for (int string : {0, 1, 2}) EXPECT_EQ(story.cell(string, 0).dot, FretCellFace::Dot::openString) << string;
  // A string shows one dot: the fret at 3 takes the place of the open mark.
  EXPECT_EQ(story.cell(3, 0).dot, FretCellFace::Dot::none);
  EXPECT_EQ(story.cell(0, 3).dot, FretCellFace::Dot::none);
  EXPECT_EQ(story.cell(3, 3).name, "A#3");
  EXPECT_EQ(story.cell(3, 3).accessibleName, "G string, fret 3");
  EXPECT_EQ(story.cell(3, 3).accessibleValue, "A#3, marked");
  EXPECT_EQ(story.cell(1, 0).accessibleName, "E string, open");
}

// The solo's notes as the speakers sound them (the keyboard's route reports none), each on the string that plays it lowest on the neck; a note above
// A5 (the A string's twelfth fret) or below the low G fits no string and is left out.
TEST(DrawingTheDeck, SoloNotesLandOnTheStringThatPlaysThemLowestAndOthersAreLeftOut) {
  HeadlessModel::Options speakersOnly;
  speakersOnly.plugKeyboard = false;
  DeckStory story(speakersOnly);
  story.model().applyTemplate(Story::libraryTemplate("axis"));
  story.model().setChordsMode(true);
  story.model().startProgressionPlayback();
  // The solo may begin with a rest, so the test waits until a note sounds. The assertion stops the
  // test if none comes, as the loops below would then have nothing to check.
  ASSERT_TRUE(story.waitUntil([&] { return !story.model().progressionMelodyMIDIs().empty(); }, 8));
  const std::set<int> melody = story.model().progressionMelodyMIDIs();
  std::set<int> placed;
  for (const UkuleleCell& cell : story.highlights().melodyCells) {
    // The open string plus the fret gives the note: string 0 is the A at 69, so its fret 3 is 72.
    const int note = Ukulele::strings[static_cast<std::size_t>(cell.string)] + cell.fret;
    placed.insert(note);
    for (int string = 0; string < 4; ++string) {
      const int fret = note - Ukulele::strings[static_cast<std::size_t>(string)];
      // Another string would be the better place if it reaches the note at a smaller fret, or at
      // the same fret with a smaller string number. A negative fret means the note lies below the
      // open string: 58 is -11 on the A string and so can only be played on a lower one.
      EXPECT_FALSE(fret >= 0 && (fret < cell.fret || (fret == cell.fret && string < cell.string)))
          << note << " is lower on string " << string;
    }
  }
  // Checks both directions: a note within range must have a cell, one outside must have none. 55
  // is the open low G and 81 is 69 + 12.
  for (const int note : melody) EXPECT_EQ(placed.contains(note), note >= 55 && note <= 81) << note;
}

TEST(DrawingTheDeck, TheScaleOfTheProgressionShowsOnTheFretboardInSoloMode) {
  DeckStory story;
  story.model().switchInstrument(Instrument::ukulele);
  story.model().applyTemplate(Story::libraryTemplate("axis"));
  story.model().setSoloMode(true);
  // These are C, D, E, F, G, A and B as pitch classes, the whole C major scale rather than just
  // the tones of one chord.
  EXPECT_EQ(story.highlights().scalePitchClasses, (std::set<int>{0, 2, 4, 5, 7, 9, 11}));
  // The open A string is in C major; its first fret (A#) is not. Solo mode names notes without octaves.
  EXPECT_EQ(story.cell(0, 0).dot, FretCellFace::Dot::scale);
  EXPECT_EQ(story.cell(0, 1).dot, FretCellFace::Dot::none);
  EXPECT_EQ(story.cell(0, 0).name, "A");
}

} // namespace zemtrio
