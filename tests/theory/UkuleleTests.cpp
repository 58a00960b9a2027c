/*
 * Checks the ukulele fingerings against a slow exhaustive search and against values written by
 * hand. referenceFingering tries every combination of frets that sound chord tones and keeps the
 * cheapest, and Ukulele::fingering must agree with it. The other tests cover the way from frets to
 * MIDI notes and from a note to its cell. Strings run in the order A, E, C, G, as index 0 to 3.
 */
#include "theory/ChordEngine.h"
#include "theory/NoteNaming.h"
#include "theory/Ukulele.h"

#include "theory/TheoryPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

using Frets = Ukulele::Frets;
constexpr Frets none = {std::nullopt, std::nullopt, std::nullopt, std::nullopt};

Frets frets(int a, int e, int c, int g) { return {a, e, c, g}; }

// The fingering search written out literally, with nothing precomputed: the reference for the fast one.
Frets referenceFingering(const std::string& name) {
  const std::vector<int> tones = ChordEngine::pitchClasses(name);
  if (tones.empty()) return none;
  const std::set<int> toneSet(tones.begin(), tones.end());
  // Dereferenced without a check: a name that has pitch classes is taken to parse too, so the
  // empty case must return first.
  const int root = ChordEngine::parse(name)->root;
  std::array<std::vector<int>, 4> options;
  // Thirteen frets cover all twelve pitch classes, so each string gets at least one option; the
  // open string's pitch class comes again at fret 12.
  for (std::size_t s = 0; s < 4; ++s)
    for (int fret = 0; fret <= 12; ++fret)
      if (toneSet.contains((Ukulele::strings[s] + fret) % 12)) options[s].push_back(fret);
  int bestCost = 1 << 30;
  std::array<int, 4> best{};
  for (int f0 : options[0])
    for (int f1 : options[1])
      for (int f2 : options[2])
        for (int f3 : options[3]) {
          const std::array<int, 4> f = {f0, f1, f2, f3};
          std::set<int> sounded;
          std::vector<int> fretted;
          int lowest = 1000;
          for (std::size_t s = 0; s < 4; ++s) {
            sounded.insert((Ukulele::strings[s] + f[s]) % 12);
            // Open strings need no finger and stay out of the span: 3, 0, 0, 0 spans 0, not 3.
            if (f[s] > 0) fretted.push_back(f[s]);
            lowest = std::min(lowest, Ukulele::strings[s] + f[s]);
          }
          int missing = 0;
          for (int tone : toneSet) missing += sounded.contains(tone) ? 0 : 1;
          const int span = fretted.empty() ? 0
                                           : *std::max_element(fretted.begin(), fretted.end()) -
                                                 *std::min_element(fretted.begin(), fretted.end());
          // A missing tone outweighs all else, as the other terms reach at most 132 + 96 + 12 + 4
          // = 244. C at 3, 0, 0, 0 misses nothing, spans 0 and has G as its lowest note: 0 + 0 + 6
          // + 3 + 4 = 13.
          const int cost = 1000 * missing + 12 * span + 2 * (f0 + f1 + f2 + f3) +
                           *std::max_element(f.begin(), f.end()) + (lowest % 12 == root ? 0 : 4);
          // Strictly less keeps the first of equal costs, the one with the lowest fret on the A
          // string, then on E, C and G. The fast search must break ties the same way.
          if (cost < bestCost) {
            bestCost = cost;
            best = f;
          }
        }
  return {best[0], best[1], best[2], best[3]};
}

} // namespace

TEST(Ukulele, Tuning) { EXPECT_EQ(Ukulele::strings, (std::array<int, 4>{69, 64, 60, 55})); }

TEST(Ukulele, TypicalFingerings) {
  const std::pair<const char*, Frets> cases[] = {
      {"C", frets(3, 0, 0, 0)},
      {"Am", frets(0, 0, 0, 2)},
      {"F", frets(0, 1, 0, 2)},
      {"G", frets(2, 3, 2, 0)},
      {"G7", frets(2, 1, 2, 0)},
      {"Dm", frets(0, 1, 2, 2)},
      {"D", frets(0, 2, 2, 2)},
      {"Cmaj7", frets(2, 0, 0, 0)},
      {"Bb", frets(1, 1, 2, 3)},
      {"C/E", frets(3, 0, 0, 0)},
      {"Hm", none},
      {"Cfoo", none},
      {"", none},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(Ukulele::fingering(name), expected) << name;
}

TEST(Ukulele, FingeringEqualsTheLiteralSearchForAllNames) {
  for (const auto& names : {NoteNaming::sharpNames, NoteNaming::flatNames})
    for (const auto& root : names)
      for (const auto& pattern : ChordEngine::patterns()) {
        const std::string name = std::string(root) + pattern.suffix;
        EXPECT_EQ(Ukulele::fingering(name), referenceFingering(name)) << name;
        // A slash bass must not change the fingering, so the expected value comes from the name
        // without it.
        EXPECT_EQ(Ukulele::fingering(name + "/E"), referenceFingering(name)) << name;
      }
}

// Four strings sound at most four pitch classes, so a chord of five tones has to give one up.
TEST(Ukulele, FiveToneChordsMissATone) {
  for (const char* name : {"Cmaj9", "Dm9", "G9", "F6add9"}) {
    const auto midis = Ukulele::fingeringMIDIs(name);
    ASSERT_EQ(midis.size(), 4u) << name;
    std::set<int> sounded;
    for (int midi : midis) sounded.insert(NoteNaming::pitchClassOf(midi));
    EXPECT_LT(sounded.size(), 5u) << name;
  }
}

TEST(Ukulele, EveryKnownChordHasAFingeringOfItsOwnTones) {
  for (int root = 0; root < 12; ++root)
    for (const auto& pattern : ChordEngine::patterns()) {
      const std::string name = std::string(NoteNaming::sharpNames[static_cast<std::size_t>(root)]) + pattern.suffix;
      const auto fingering = Ukulele::fingering(name);
      const auto tones = ChordEngine::pitchClasses(name);
      for (std::size_t s = 0; s < 4; ++s) {
        // Stops the test before the optional is dereferenced below.
        ASSERT_TRUE(fingering[s]) << name;
        EXPECT_GE(*fingering[s], 0);
        EXPECT_LE(*fingering[s], 12);
        const int pitchClass = NoteNaming::pitchClassOf(Ukulele::strings[s] + *fingering[s]);
        EXPECT_NE(std::find(tones.begin(), tones.end(), pitchClass), tones.end()) << name << " string " << s;
      }
    }
}

TEST(Ukulele, FingeringMIDIs) {
  EXPECT_EQ(Ukulele::fingeringMIDIs("C"), (std::vector<int>{72, 64, 60, 55}));
  EXPECT_EQ(Ukulele::fingeringMIDIs("Am"), (std::vector<int>{69, 64, 60, 57}));
  EXPECT_EQ(Ukulele::fingeringMIDIs("Hm"), std::vector<int>{});
  EXPECT_EQ(Ukulele::fingeringMIDIs("Cfoo"), std::vector<int>{});
}

// With no fret given nothing sounds, but a single given fret makes the unset strings ring open: 3
// on A and 2 on G give 72, 64, 60, 57.
TEST(Ukulele, RingingMIDIs) {
  const std::pair<Frets, std::vector<int>> cases[] = {
      {none, {}},
      {{std::nullopt, std::nullopt, 0, std::nullopt}, {69, 64, 60, 55}},
      {frets(3, 0, 0, 0), {72, 64, 60, 55}},
      {{3, std::nullopt, std::nullopt, 2}, {72, 64, 60, 57}},
      {frets(12, 12, 12, 12), {81, 76, 72, 67}},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(Ukulele::ringingMIDIs(input), expected);
}

// A note goes where its fret is lowest: 67 is fret 3 on E, not 7 on C or 12 on G. The range is 55
// to 81, and the extreme ints check that the subtraction of a string's pitch does not overflow.
TEST(Ukulele, PlacesNotes) {
  const std::pair<int, std::optional<UkuleleCell>> cases[] = {
      {60, UkuleleCell{2, 0}}, {67, UkuleleCell{1, 3}},         {54, std::nullopt},
      {55, UkuleleCell{3, 0}}, {81, UkuleleCell{0, 12}},        {82, std::nullopt},
      {69, UkuleleCell{0, 0}}, {64, UkuleleCell{1, 0}},         {59, UkuleleCell{3, 4}},
      {70, UkuleleCell{0, 1}}, {-2147483647 - 1, std::nullopt}, {2147483647, std::nullopt},
  };
  for (const auto& [midi, expected] : cases) EXPECT_EQ(Ukulele::place(midi), expected) << midi;
}

TEST(UkuleleCell, EqualityAndHash) {
  EXPECT_EQ((UkuleleCell{1, 3}), (UkuleleCell{1, 3}));
  EXPECT_NE((UkuleleCell{1, 3}), (UkuleleCell{3, 1}));
  EXPECT_NE(std::hash<UkuleleCell>{}(UkuleleCell{1, 3}), std::hash<UkuleleCell>{}(UkuleleCell{3, 1}));
}

} // namespace zemtrio
