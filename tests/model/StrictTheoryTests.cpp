// The "Strict music theory" setting: numerals by the chord's own quality, spelling by the key's signature on the
// readout, the keys and the frets, and the minor templates as labelled; off, everything as it always was.

#include "Story.h"

#include "model/FretCellFace.h"
#include "model/PianoKeyFace.h"
#include "model/DeckHighlights.h"

namespace zemtrio {

namespace {

void strict(Story& story, bool on) {
  story.model().updateSettings([on](AppSettings& s) { s.strictTheory = on; });
}

std::string pianoKeyName(Story& story, int midi) {
  for (const PianoKeyFace& face : PianoKeyFace::keyboard(story.model(), DeckHighlights::of(story.model())))
    if (face.midi == midi) return face.accessibleName;
  return "(no key)";
}

} // namespace

// A7 and D7 confirmed in C: "vi" and "ii" by degree, "VI7" and "II7" by their quality; the setting relabels the strip
// both ways.
TEST(StrictTheory, TurningItOnAndOffRelabelsTheProgression) {
  Story story;
  story.model().setKey({"C", KeyMode::major, true});
  story.model().selectLearnMode(LearnMode::progression);
  story.playChordTwice({57, 61, 64, 67}); // A7
  story.playChordTwice({62, 66, 69, 72}); // D7
  story.playChordTwice({70, 74, 77});     // Bb
  ASSERT_EQ(story.chordNames(), (std::vector<std::string>{"A7", "D7", "A#"}));
  EXPECT_EQ(story.romans(), (std::vector<std::string>{"vi", "ii", "(none)"})) << "off by default";
  strict(story, true);
  EXPECT_EQ(story.romans(), (std::vector<std::string>{"VI7", "II7", "bVII"}));
  strict(story, false);
  EXPECT_EQ(story.romans(), (std::vector<std::string>{"vi", "ii", "(none)"}));
}

// In C minor the strict theory writes Eb, Ab and Bb, on the readout, the keys and the frets alike.
TEST(StrictTheory, CMinorSpellsWithItsSignatureEverywhere) {
  struct Case {
    bool strict;
    const char* chord;
    const char* key;
  };
  for (const Case& c : {Case{false, "D#", "D#4"}, Case{true, "Eb", "Eb4"}}) {
    SCOPED_TRACE(c.strict ? "strict" : "standard");
    Story story;
    story.model().setKey({"C", KeyMode::minor, true});
    strict(story, c.strict);
    story.tap({63, 67, 70});
    EXPECT_EQ(story.shownChord(), c.chord);
    EXPECT_EQ(pianoKeyName(story, 63), c.key);
    EXPECT_EQ(story.model().listen().rules, c.strict ? TheoryRules::strict : TheoryRules::standard)
        << "the listener names chords alike";
  }
  Story story;
  story.model().setKey({"C", KeyMode::minor, true});
  strict(story, true);
  story.model().toggleInstrument();
  const std::vector<FretCellFace> cells = FretCellFace::fretboard(story.model(), DeckHighlights::of(story.model()));
  const auto nameOn = [&](int openMIDI, int fret) {
    for (const FretCellFace& cell : cells)
      if (Ukulele::strings[static_cast<std::size_t>(cell.string)] == openMIDI && cell.fret == fret) return cell.name;
    return std::string("(no fret)");
  };
  EXPECT_EQ(nameOn(60, 3), "Eb4");
  EXPECT_EQ(nameOn(60, 8), "Ab4");
}

TEST(StrictTheory, MinorTemplatesAndTheBluesAreRealisedAsLabelled) {
  struct Case {
    const char* id;
    const char* tonic;
    std::vector<std::string> standard;
    std::vector<std::string> strict;
  };
  const std::vector<Case> cases{
      {"andalusian", "C", {"Cm", "A#", "G#", "Gm"}, {"Cm", "Bb", "Ab", "G"}},
      {"miniv", "A", {"Bdim", "Em", "Am"}, {"Bdim", "E", "Am"}},
      {"blues", "C", {"C", "C", "C", "C", "F", "F", "C", "C", "G", "F", "C", "G"},
       {"C7", "C7", "C7", "C7", "F7", "F7", "C7", "C7", "G7", "F7", "C7", "G7"}},
  };
  for (const Case& c : cases) {
    for (const bool on : {false, true}) {
      SCOPED_TRACE(std::string(c.id) + (on ? " strict" : " standard"));
      Story story;
      story.model().setKey({c.tonic, KeyMode::major, false});
      strict(story, on);
      story.model().applyTemplate(Story::libraryTemplate(c.id));
      EXPECT_EQ(story.chordNames(), on ? c.strict : c.standard);
    }
  }
}

// Up a semitone and back, the strict theory names the key and the chords as they were.
TEST(StrictTheory, TransposingUpAndBackKeepsTheSpelling) {
  Story story;
  story.model().setKey({"D", KeyMode::minor, false});
  strict(story, true);
  story.model().applyTemplate(Story::libraryTemplate("minpop"));
  const std::vector<std::string> before = story.chordNames();
  ASSERT_EQ(before, (std::vector<std::string>{"Dm", "Bb", "F", "C"}));
  story.model().transposeProgression(1);
  EXPECT_EQ(story.keyName(), "Eb minor");
  EXPECT_EQ(story.chordNames(), (std::vector<std::string>{"Ebm", "Cb", "Gb", "Db"}));
  story.model().transposeProgression(-1);
  EXPECT_EQ(story.keyName(), "D minor");
  EXPECT_EQ(story.chordNames(), before);
}

} // namespace zemtrio
