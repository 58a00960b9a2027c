/*
 * Pins chord detection, name parsing, voicing and transposition as tables of inputs with exact
 * results. One path starts from MIDI numbers and yields a named chord with its tones; the other
 * starts from a written name and yields its parts, pitch classes, notes or a transposed name. Both
 * lean on the ordered pattern table, which the first test fixes by position. The last test joins
 * the two paths by voicing a name and detecting it again. The tests share no mutable state, so
 * they can run in any order.
 */
#include "theory/ChordEngine.h"
#include "theory/NoteNaming.h"

#include "theory/TheoryPrinters.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

std::string nameOf(const std::vector<int>& midis, const char* key = "C", bool ignoreBass = false) {
  const auto chord = ChordEngine::detect(midis, key, ignoreBass);
  return chord ? chord->name : "<none>";
}

} // namespace

TEST(ChordEngine, PatternTableInSearchOrder) {
  const auto& table = ChordEngine::patterns();
  // Stops the test on a wrong size, because the loop and the fixed indexes below would otherwise
  // read past the end of the table.
  ASSERT_EQ(table.size(), 18u);
  const char* suffixes[] = {"maj9", "m9", "9",  "6add9", "add9", "maj7", "m7b5", "dim7", "m7",
                            "7",    "6",  "m6", "sus4",  "sus2", "dim",  "aug",  "m",    ""};
  // Priorities never rise down the table. Two pairs share a value: maj7 with m7b5 at 24, and 6
  // with m6 at 20. The numbers settle note sets that fit two chords when neither root is in the
  // bass: E G A C is A with m7 (22) or C with 6 (20), so it is named Am7/E.
  const int priorities[] = {30, 29, 28, 27, 26, 24, 24, 23, 22, 21, 20, 20, 13, 12, 11, 10, 9, 8};
  for (std::size_t i = 0; i < 18; ++i) {
    EXPECT_EQ(table[i].suffix, suffixes[i]) << i;
    EXPECT_EQ(table[i].priority, priorities[i]) << i;
    // Intervals and roles are parallel lists: entry n of one describes entry n of the other, so a
    // pattern must change both together.
    EXPECT_EQ(table[i].intervals.size(), table[i].roles.size()) << i;
    EXPECT_EQ(table[i].intervals.front(), 0) << i;
    EXPECT_EQ(table[i].roles.front(), "Root") << i;
  }
  EXPECT_EQ(table[7].roles, (std::vector<std::string>{"Root", "min 3rd", "♭5", "♭♭7"}));
  EXPECT_EQ(table[15].roles, (std::vector<std::string>{"Root", "maj 3rd", "♯5"}));
  // The ninth is stored as 2, folded into the octave, and sits before the third. This order
  // carries through to tones, pitch classes and voicings.
  EXPECT_EQ(table[0].intervals, (std::vector<int>{0, 2, 4, 7, 11}));
  // Dominant shapes have no quality of their own: 9 and 7 count as Major, as m7b5 counts as
  // Diminished below.
  EXPECT_EQ(table[2].quality, "Major");
  EXPECT_EQ(table[9].quality, "Major");
  EXPECT_EQ(table[6].quality, "Diminished");
  EXPECT_EQ(table[12].quality, "Suspended");
  EXPECT_EQ(table[15].quality, "Augmented");
}

// Notes are reduced to pitch classes first, so octaves and input order do not matter. At least
// three distinct classes are needed: 60 72 64 gives only 0 and 4, hence no chord. Matching covers
// the whole set, so a C major triad with D, F and A added finds nothing.
TEST(ChordEngine, DetectsTheWorkedExamples) {
  struct Case {
    std::vector<int> midis;
    // Affects spelling only. The same notes 58 62 65 read Bb under F, Dm or even Xb, and A# under
    // C or D.
    const char* key;
    // Drops the slash part of the name, but the lowest note still helps to pick the root: 60 64 67
    // 69 stays C6 and 57 60 64 67 stays Am7 with the flag set.
    bool ignoreBass;
    const char* expected;
  };
  // A root in the bass outranks priority: C D G from C is Csus2, although Gsus4 has the higher
  // number. It also settles symmetric chords, so each inversion of an augmented triad or dim7 is
  // named from its lowest note. Extreme values must fold without overflow: 1000 is 83 * 12 + 4, an
  // E, and INT_MIN also folds to 4. As the lowest note, INT_MIN turns C into C/E.
  const Case cases[] = {
      {{}, "C", false, "<none>"},
      {{60}, "C", false, "<none>"},
      {{60, 64}, "C", false, "<none>"},
      {{60, 72, 64}, "C", false, "<none>"},
      {{60, 64, 67, 72}, "C", false, "C"},
      {{52, 55, 60}, "C", false, "C/E"},
      {{57, 60, 64, 67}, "C", false, "Am7"},
      {{60, 64, 67, 69}, "C", false, "C6"},
      {{64, 67, 69, 72}, "C", false, "Am7/E"},
      {{67, 69, 72, 76}, "C", false, "Am7/G"},
      {{60, 61, 62}, "C", false, "<none>"},
      {{60, 62, 64, 65, 67, 69}, "C", false, "<none>"},
      {{58, 62, 65}, "F", false, "Bb"},
      {{58, 62, 65}, "Dm", false, "Bb"},
      {{58, 62, 65}, "Xb", false, "Bb"},
      {{58, 62, 65}, "C", false, "A#"},
      {{58, 62, 65}, "D", false, "A#"},
      {{64, 67, 72}, "C", true, "C"},
      {{64, 67, 72}, "C", false, "C/E"},
      {{55, 60, 64}, "C", true, "C"},
      {{55, 60, 64}, "C", false, "C/G"},
      {{60, 64, 67, 69}, "C", true, "C6"},
      {{57, 60, 64, 67}, "C", true, "Am7"},
      {{60, 64, 68}, "C", false, "Caug"},
      {{64, 68, 72}, "C", false, "Eaug"},
      {{56, 60, 64}, "C", false, "G#aug"},
      {{60, 63, 66, 69}, "C", false, "Cdim7"},
      {{63, 66, 69, 72}, "C", false, "D#dim7"},
      {{63, 66, 69, 72}, "Eb", false, "Ebdim7"},
      {{62, 65, 68, 71}, "C", false, "Ddim7"},
      {{65, 67, 71, 74}, "C", false, "G7/F"},
      {{59, 62, 65, 69}, "C", false, "Bm7b5"},
      {{62, 65, 69, 71}, "C", false, "Dm6"},
      {{65, 69, 71, 74}, "C", false, "Bm7b5/F"},   // m7b5 (24) beats m6 (20)
      {{64, 67, 69, 72, 40}, "C", false, "Am7/E"}, // any order
      {{67, 69, 76, 72}, "C", false, "Am7/G"},
      {{60, 65, 67}, "C", false, "Csus4"},
      {{60, 62, 67}, "C", false, "Csus2"},
      {{67, 72, 74}, "C", false, "Gsus4"},
      {{62, 67, 72}, "C", false, "Gsus4/D"}, // sus4 (13) beats sus2 (12)
      {{60, 63, 66}, "C", false, "Cdim"},
      {{57, 60, 64}, "C", false, "Am"},
      {{60, 64, 67, 71}, "C", false, "Cmaj7"},
      {{60, 62, 64, 67, 71}, "C", false, "Cmaj9"},
      {{60, 62, 63, 67, 70}, "C", false, "Cm9"},
      {{60, 62, 64, 67, 70}, "C", false, "C9"},
      {{60, 62, 64, 67, 69}, "C", false, "C6add9"},
      {{60, 62, 64, 67}, "C", false, "Cadd9"},
      {{62, 64, 67, 72}, "C", false, "Cadd9/D"},
      {{60, 64, 67, 70}, "C", false, "C7"},
      {{60, 63, 67, 70}, "C", false, "Cm7"},
      {{60, 63, 67, 69}, "C", false, "Cm6"},
      {{69, 72, 75, 78}, "Bb", false, "Adim7"},
      {{70, 74, 77, 80}, "C", false, "A#7"},
      {{70, 74, 77, 80}, "Gb", false, "Bb7"},
      {{58, 62, 65, 69}, "F", true, "Bbmaj7"},
      {{-2, 2, 5}, "C", false, "A#"},
      {{60, 64, 67, 1000}, "C", false, "C"},
      {{60, 64, 67, INT_MIN}, "C", false, "C/E"},
      {{-1, 3, 6}, "C", false, "B"},
  };
  for (const auto& c : cases) {
    // Rebuilds the input as text, since the row that failed can't be told from the loop alone.
    std::string notes;
    for (int midi : c.midis) notes += std::to_string(midi) + " ";
    EXPECT_EQ(nameOf(c.midis, c.key, c.ignoreBass), c.expected)
        << notes << "key '" << c.key << "' ignoreBass " << c.ignoreBass;
  }
}

// Tones and pitch classes start at the root and follow the pattern, whatever the bass is. Only the
// name records an inversion.
TEST(ChordEngine, DetectedChordCarriesTonesInPatternOrder) {
  const auto chord = ChordEngine::detect({52, 55, 60}, "C", false);
  ASSERT_TRUE(chord);
  EXPECT_EQ(*chord, (DetectedChord{"C/E", "C", "Major", {0, 4, 7}, {{"C", "Root"}, {"E", "maj 3rd"}, {"G", "5th"}}}));

  const auto am7 = ChordEngine::detect({64, 67, 69, 72}, "C", false);
  ASSERT_TRUE(am7);
  EXPECT_EQ(*am7,
            (DetectedChord{
                "Am7/E", "A", "Minor", {9, 0, 4, 7}, {{"A", "Root"}, {"C", "min 3rd"}, {"E", "5th"}, {"G", "♭7"}}}));

  // The second tone is the ninth: 10 + 2 wraps to 0, which is C, and it comes before the third (D)
  // because the pattern lists 2 before 4.
  const auto add9 = ChordEngine::detect({62, 65, 70, 72}, "F", false);
  ASSERT_TRUE(add9);
  EXPECT_EQ(add9->name, "Bbadd9/D");
  EXPECT_EQ(add9->tonic, "Bb");
  EXPECT_EQ(add9->pitchClasses, (std::vector<int>{10, 0, 2, 5}));
  EXPECT_EQ(add9->tones[1], (ChordTone{"C", "9th"}));

  // The key spells every tone, not just the root. The same four notes give C# and G# under E, then
  // Db and Ab under Ab.
  const auto sharp = ChordEngine::detect({61, 65, 68, 71}, "E", false);
  ASSERT_TRUE(sharp);
  EXPECT_EQ(sharp->name, "C#7");
  EXPECT_EQ(sharp->tones[2], (ChordTone{"G#", "5th"}));

  const auto flat = ChordEngine::detect({61, 65, 68, 71}, "Ab", false);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->name, "Db7");
  EXPECT_EQ(flat->tones[2], (ChordTone{"Ab", "5th"}));

  const auto dim7 = ChordEngine::detect({60, 63, 66, 69}, "C", false);
  ASSERT_TRUE(dim7);
  EXPECT_EQ(dim7->quality, "Diminished");
  // The role says ♭♭7 while the note is a plain A: tone names come from the twelve-name tables,
  // which hold no double flats.
  EXPECT_EQ(dim7->tones[3], (ChordTone{"A", "♭♭7"}));
}

TEST(ChordEngine, Parses) {
  struct Case {
    const char* name;
    // The fields are root pitch class, root as written, suffix and bass pitch class. The bass is
    // empty if there is none or it can't be read.
    std::optional<ParsedChordName> expected;
  };
  // Leading slashes are skipped, then the text splits at the first remaining slash. Whatever
  // follows must be exactly one note name, so "C/E/G" leaves "E/G" and has no bass; a bad bass
  // does not fail the parse. The suffix is kept unchecked, as "foo" shows. Only # and b count as
  // accidentals, so the sign in "C♯m" falls into the suffix.
  const Case cases[] = {
      {"F#m7/C#", ParsedChordName{6, "F#", "m7", 1}},
      {"Hm", std::nullopt},
      {"", std::nullopt},
      {"/", std::nullopt},
      {"///", std::nullopt},
      {"C/X", ParsedChordName{0, "C", "", std::nullopt}},
      {"C", ParsedChordName{0, "C", "", std::nullopt}},
      {"Bb", ParsedChordName{10, "Bb", "", std::nullopt}},
      {"Bbm7b5", ParsedChordName{10, "Bb", "m7b5", std::nullopt}},
      {"Cb", ParsedChordName{11, "Cb", "", std::nullopt}},
      {"B#dim", ParsedChordName{0, "B#", "dim", std::nullopt}},
      {"E#", ParsedChordName{5, "E#", "", std::nullopt}},
      {"Cfoo", ParsedChordName{0, "C", "foo", std::nullopt}},
      {"Am7/E", ParsedChordName{9, "A", "m7", 4}},
      {"C/", ParsedChordName{0, "C", "", std::nullopt}},
      {"/C", ParsedChordName{0, "C", "", std::nullopt}},
      {"//C/E", ParsedChordName{0, "C", "", 4}},
      {"C//E", ParsedChordName{0, "C", "", std::nullopt}}, // second piece "/E" is no note name
      {"C/E/G", ParsedChordName{0, "C", "", std::nullopt}},
      {"C/Eb", ParsedChordName{0, "C", "", 3}},
      {"C/e", ParsedChordName{0, "C", "", std::nullopt}},
      {"c", std::nullopt},
      {"C♯m", ParsedChordName{0, "C", "♯m", std::nullopt}},
      {"Gb7", ParsedChordName{6, "Gb", "7", std::nullopt}},
      {"G#", ParsedChordName{8, "G#", "", std::nullopt}},
      {"A b", ParsedChordName{9, "A", " b", std::nullopt}},
      {" C", std::nullopt},
      {"Hb", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ChordEngine::parse(c.name), c.expected) << "'" << c.name << "'";
}

TEST(ChordEngine, PatternLookupIsExact) {
  // The empty suffix is a real entry, the major triad, and differs from an unknown suffix, which
  // gives a null pointer.
  ASSERT_NE(ChordEngine::pattern(""), nullptr);
  EXPECT_EQ(ChordEngine::pattern("")->quality, "Major");
  ASSERT_NE(ChordEngine::pattern("m7b5"), nullptr);
  EXPECT_EQ(ChordEngine::pattern("m7b5")->intervals, (std::vector<int>{0, 3, 6, 10}));
  // No aliases, trimming or case folding, so callers must pass the suffix exactly as the table has
  // it.
  for (const char* unknown : {"M7", "min", "maj", "foo", " m", "m "}) EXPECT_EQ(ChordEngine::pattern(unknown), nullptr);
}

// Each interval is added to the root and wrapped at 12, in pattern order and unsorted. For F#m7b5,
// 6 plus 0, 3, 6, 10 gives 6, 9, 0, 4. A slash bass adds nothing, and an unreadable root or
// unknown suffix gives an empty list.
TEST(ChordEngine, PitchClassesOfNames) {
  const std::pair<const char*, std::vector<int>> cases[] = {
      {"Gsus4", {7, 0, 2}},
      {"Cfoo", {}},
      {"", {}},
      {"Hm", {}},
      {"C/E", {0, 4, 7}},
      {"Am7", {9, 0, 4, 7}},
      {"Bb", {10, 2, 5}},
      {"F#m7b5", {6, 9, 0, 4}},
      {"Dmaj9", {2, 4, 6, 9, 1}},
      {"Cb", {11, 3, 6}},
      {"Gaug", {7, 11, 3}},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(ChordEngine::pitchClasses(name), expected) << name;
}

TEST(ChordEngine, MidiVoicingRisesFromTheRoot) {
  struct Case {
    const char* name;
    // Octave of the root, with C4 at 60: the root is 12 * (around + 1) + pitch class, so Am7 at 4
    // starts on 60 + 9 = 69. Later notes may pass into the next octave, and a slash bass does not
    // change the voicing.
    int around;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"Am7", 4, {69, 72, 76, 79}},
      {"C", 4, {60, 64, 67}},
      {"C", 3, {48, 52, 55}},
      {"G7/B", 3, {55, 59, 62, 65}},
      {"Cmaj9", 4, {60, 62, 64, 67, 71}},
      {"Dmaj9", 4, {62, 64, 66, 69, 73}},
      {"Bdim", 4, {71, 74, 77}},
      {"Cfoo", 4, {}},
      {"", 4, {}},
      {"C", -1, {0, 4, 7}},
  };
  for (const auto& c : cases) EXPECT_EQ(ChordEngine::midiVoicing(c.name, c.around), c.expected) << c.name;
}

TEST(ChordEngine, Transposes) {
  struct Case {
    const char* name;
    int semitones;
    // When unset, direction decides: moving up spells with sharps and moving down with flats. C up
    // 1 is C#, while C down 11 lands on the same pitch as Db.
    std::optional<bool> preferFlats;
    const char* expected;
  };
  // Shifts wrap at 12 even at the int limits: INT_MAX leaves 7, so C becomes G. A shift of 0
  // returns the name as written, but 12 respells it, turning Cb into B. An unreadable name comes
  // back unchanged, an unknown suffix is carried over, and an unreadable bass is dropped.
  const Case cases[] = {
      {"Bb/D", 2, std::nullopt, "C/E"},
      {"C", -1, std::nullopt, "B"},
      {"D", -2, std::nullopt, "C"},
      {"C", 1, true, "Db"},
      {"C", 1, std::nullopt, "C#"},
      {"C", -11, std::nullopt, "Db"},
      {"C", 1, false, "C#"},
      {"Eb", -1, false, "D"},
      {"Am7/E", 3, std::nullopt, "Cm7/G"},
      {"Am7/E", 1, std::nullopt, "A#m7/F"},
      {"Am7/E", 1, true, "Bbm7/F"},
      {"Hm", 3, std::nullopt, "Hm"},
      {"", 3, std::nullopt, ""},
      {"Cb", 0, true, "Cb"},
      {"Cb", 12, true, "B"},
      {"Cfoo", 2, std::nullopt, "Dfoo"},
      {"C/X", 2, std::nullopt, "D"},
      {"G", 24, std::nullopt, "G"},
      {"G", -25, std::nullopt, "Gb"},
      {"C", INT_MAX, std::nullopt, "G"},
      {"C", INT_MIN, std::nullopt, "E"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChordEngine::transpose(c.name, c.semitones, c.preferFlats), c.expected)
        << c.name << " by " << c.semitones;
}

TEST(ChordEngine, DescribesANamedChordAsWritten) {
  const auto slash = ChordEngine::describe("Bbmaj7/D", "F");
  ASSERT_TRUE(slash);
  EXPECT_EQ(slash->name, "Bbmaj7/D");
  EXPECT_EQ(slash->tonic, "Bb");
  // The bass D is already a chord tone and is not listed twice; the count also guards the indexing
  // below.
  ASSERT_EQ(slash->tones.size(), 4u);
  EXPECT_EQ(slash->tones[1].note, "D");
  EXPECT_EQ(slash->tones[3].note, "A");
  EXPECT_EQ(ChordEngine::describe("A#m", "C")->tones[0].note, "A#");
  // "Cfoo" parses but has no pattern to take tones from, so describing a chord is stricter than
  // parsing it.
  for (const char* unreadable : {"", "H", "Cfoo", "c"})
    EXPECT_FALSE(ChordEngine::describe(unreadable, "C")) << unreadable;
}

// Root position matters here. It puts the root in the bass, so sets with two readings, such as C6
// and Am7, come back under the name they were built from.
TEST(ChordEngine, EveryRootAndPatternIsNamedBackFromItsRootPositionVoicing) {
  for (int root = 0; root < 12; ++root) {
    for (const auto& pattern : ChordEngine::patterns()) {
      // One key that spells with sharps and one with flats, so both name tables make the trip.
      for (const char* key : {"C", "F"}) {
        const std::string name = NoteNaming::spell(root, key) + pattern.suffix;
        const auto chord = ChordEngine::detect(ChordEngine::midiVoicing(name, 4), key, false);
        ASSERT_TRUE(chord) << name;
        EXPECT_EQ(chord->name, name);
        EXPECT_EQ(chord->quality, pattern.quality) << name;
        EXPECT_EQ(chord->pitchClasses, ChordEngine::pitchClasses(name)) << name;
        // Compares the whole result, so describing a name and detecting its notes must agree on
        // tones and roles too.
        EXPECT_EQ(ChordEngine::describe(name, key), chord) << name;
      }
    }
  }
}

} // namespace zemtrio
