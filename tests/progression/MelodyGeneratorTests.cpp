/*
 * Checks the melody generator by fixed properties and against a second, plainer implementation.
 * The generator is a pure function of progression, key, difficulty and seed, giving one bar of
 * notes per chord. Its random draws come from one stream in a fixed order, and the pitch of a note
 * steers the choice of the next, even across bars. An extra or missing draw therefore changes what
 * follows, which is why several tests replay the stream by hand with PlaybackRandom.
 */
#include "progression/MelodyGenerator.h"
#include "progression/PlaybackRandom.h"

#include "theory/ChordEngine.h"
#include "theory/NoteNaming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace zemtrio {

namespace {

// Sets just the name of each step, leaving its other fields at their defaults.
std::vector<ProgressionStep> chords(std::initializer_list<const char*> names) {
  std::vector<ProgressionStep> steps;
  for (const char* name : names) {
    ProgressionStep step;
    step.name = name;
    steps.push_back(step);
  }
  return steps;
}

// Strong beats centre on 100 and weak ones on 82, spread by up to 6 either way. The cast cuts the
// fraction off, so a unit from 0 to just under 1 gives 94 to 105 or 76 to 87; 0.5 gives exactly
// 100 or 82.
std::uint8_t velocity(bool strong, double unit) {
  return static_cast<std::uint8_t>(static_cast<int>((strong ? 100.0 : 82.0) + (unit - 0.5) * 12));
}

// The literal melody algorithm, written independently of the generator's optimisations (stable sort of
// the whole candidate list, sets of pitch classes), as an oracle.
std::vector<std::vector<MelodyNote>> reference(const std::vector<ProgressionStep>& progression, const KeyState& key,
                                               Difficulty difficulty, std::uint64_t seed) {
  // `rest` is the chance that an onset stays silent, `low` and `high` are inclusive MIDI pitches,
  // and `window` is how many of the nearest candidates the pick may fall on.
  struct Setting {
    std::vector<double> onsets;
    double rest;
    int low, high;
    double length;
    std::size_t window;
  };
  const Setting setting = difficulty == Difficulty::beginner ? Setting{{0, 2}, 0, 72, 84, 1.8, 3}
                          : difficulty == Difficulty::intermediate
                              ? Setting{{0, 1, 2, 3}, 0.12, 67, 86, 0.82, 3}
                              : Setting{{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5}, 0.17, 67, 88, 0.42, 6};
  // A tonic that can't be read counts as pitch class 0, so the scale is then built on C.
  const int t = NoteNaming::pitchClass(key.tonic).value_or(0);
  const std::vector<int> intervals =
      key.mode == KeyMode::major ? std::vector<int>{0, 2, 4, 5, 7, 9, 11} : std::vector<int>{0, 2, 3, 5, 7, 8, 10};
  std::set<int> scale;
  for (int interval : intervals) scale.insert((t + interval) % 12);
  // Created once for the whole progression: a new generator per bar would repeat the same draws in
  // each.
  PlaybackRandom random(seed);
  int p = 76;
  std::vector<std::vector<MelodyNote>> bars;
  for (std::size_t b = 0; b < progression.size(); ++b) {
    const auto pcs = ChordEngine::pitchClasses(progression[b].name);
    const std::set<int> chord(pcs.begin(), pcs.end());
    std::vector<MelodyNote> notes;
    for (std::size_t i = 0; i < setting.onsets.size(); ++i) {
      const double o = setting.onsets[i];
      // The first onset skips the draw altogether through the short circuit. Later onsets draw
      // even when the rest chance is 0, as for beginners, so removing that seemingly useless draw
      // would shift the notes after it.
      if (i > 0 && random.nextUnit() < setting.rest) continue;
      const bool strong = o == 0 || o == 2;
      const std::set<int>& allowed = difficulty == Difficulty::beginner || strong ? chord : scale;
      std::vector<int> candidates;
      for (int m = setting.low; m <= setting.high; ++m)
        if (allowed.count(m % 12)) candidates.push_back(m);
      // Leaves before the pick and velocity draws and keeps the previous pitch. A chord without
      // pitch classes gets here on onsets that want chord tones.
      if (candidates.empty()) continue;
      std::vector<int> byDistance = candidates;
      // The candidates ascend, so the stable sort puts the lower pitch first on a tie: from 76, 74
      // comes before 78. An unstable sort could pick a different note for the same seed.
      std::stable_sort(byDistance.begin(), byDistance.end(),
                       [p](int x, int y) { return std::abs(x - p) < std::abs(y - p); });
      // Drawn even for the opening note, whose pick is replaced below, to keep the stream in step.
      const std::uint64_t r = random.next();
      // The window shrinks when there are fewer candidates, which keeps the index inside the list.
      int chosen = byDistance[r % std::min(setting.window, candidates.size())];
      // The opening note is the chord root nearest to 76. The strict comparison keeps the lower
      // one on a tie: for Bb in the range 67 to 86, 70 and 82 are both 6 away and 70 wins. Without
      // a root in range the lowest candidate is taken.
      if (b == 0 && o == 0) {
        const auto parsed = ChordEngine::parse(progression[b].name);
        const int root = parsed ? parsed->root : 0;
        int best = -1;
        for (int c : candidates)
          if (c % 12 == root % 12 && (best < 0 || std::abs(c - p) < std::abs(best - p))) best = c;
        chosen = best >= 0 ? best : candidates.front();
      }
      notes.push_back(MelodyNote{chosen, o, setting.length, velocity(strong, random.nextUnit())});
      // Moves only when a note was written, so rests leave the reference pitch where it was.
      p = chosen;
    }
    bars.push_back(notes);
  }
  return bars;
}

const KeyState cMajor{"C", KeyMode::major, false};

} // namespace

TEST(MelodyGenerator, EmptyProgressionGivesNothing) {
  for (Difficulty difficulty : allDifficulties)
    EXPECT_TRUE(MelodyGenerator::generate({}, cMajor, difficulty, 1).empty());
}

TEST(MelodyGenerator, FirstNoteIsTheRootNearestToSeventySix) {
  struct Case {
    const char* chord;
    int first;
  };
  // The range here is 72 to 84, which decides some rows: the A at 69 is out of reach, so Am starts
  // on 81, while C has 72 and 84 and takes 72, being 4 away and not 8.
  const Case cases[] = {{"C", 72}, {"Am", 81}, {"G", 79}, {"E", 76}, {"F", 77}, {"D", 74}, {"Bb", 82}, {"F#m", 78}};
  for (const Case& c : cases) {
    for (std::uint64_t seed : {0ULL, 1ULL, 2ULL, 999ULL}) {
      const auto melody = MelodyGenerator::generate(chords({c.chord}), cMajor, Difficulty::beginner, seed);
      ASSERT_EQ(melody.size(), 1u);
      ASSERT_FALSE(melody[0].empty());
      EXPECT_EQ(melody[0][0].midi, c.first) << c.chord << " seed " << seed;
    }
  }
}

TEST(MelodyGenerator, BeginnerFirstNotesFollowTheDrawOrder) {
  for (std::uint64_t seed : {0ULL, 7ULL, 31337ULL, 0xDEADBEEFULL}) {
    SCOPED_TRACE(seed);
    PlaybackRandom random(seed);
    random.next();                                     // the pick of the first note, replaced by the root rule
    const auto v0 = velocity(true, random.nextUnit()); // its velocity
    random.nextUnit();                                 // the rest test of beat 2 (probability 0, still drawn)
    // 84 is a chord tone in range too, but it is fourth by distance and so outside the window of
    // three.
    const int nearest[] = {72, 76, 79};                // C-chord tones by distance from 72
    const int second = nearest[random.next() % 3];
    const auto v1 = velocity(true, random.nextUnit());
    const auto melody = MelodyGenerator::generate(chords({"C"}), cMajor, Difficulty::beginner, seed);
    EXPECT_EQ(melody[0], (std::vector<MelodyNote>{{72, 0, 1.8, v0}, {second, 2, 1.8, v1}}));
  }
}

TEST(MelodyGenerator, UnreadableChordSilencesStrongOnsetsWithoutPickOrVelocityDraws) {
  const std::uint64_t seed = 2024;
  // Intermediate: onset 0 silent and draws nothing; 1 and 3 weak (scale notes); 2 strong, silent after its rest test.
  PlaybackRandom random(seed);
  std::vector<MelodyNote> expected;
  int previous = 76;
  // C major from 67 to 86. As onset 0 is silent, the distance still counts from 76, so the first
  // note written is 76, 77 or 74.
  const std::vector<int> scale = {67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84, 86};
  for (double onset : {1.0, 2.0, 3.0}) {
    if (random.nextUnit() < 0.12) continue;
    // Comes after the rest draw, not before it: the silent strong beat has still used one number
    // from the stream.
    if (onset == 2.0) continue;
    std::vector<int> sorted = scale;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](int x, int y) { return std::abs(x - previous) < std::abs(y - previous); });
    const int chosen = sorted[random.next() % 3];
    expected.push_back({chosen, onset, 0.82, velocity(false, random.nextUnit())});
    previous = chosen;
  }
  const auto melody = MelodyGenerator::generate(chords({"Hxyz"}), cMajor, Difficulty::intermediate, seed);
  ASSERT_EQ(melody.size(), 1u);
  EXPECT_EQ(melody[0], expected);
  // Beginner: every onset is silent.
  const auto beginner = MelodyGenerator::generate(chords({"Hxyz", "Hxyz"}), cMajor, Difficulty::beginner, seed);
  // A silent bar is kept as an empty list, so bars and chords still match by index.
  EXPECT_EQ(beginner, (std::vector<std::vector<MelodyNote>>{{}, {}}));
}

TEST(MelodyGenerator, BeginnerRhythmRegisterAndLength) {
  const auto progression = chords({"C", "G", "Am", "F", "Dm7", "E7", "Bdim", "Cmaj7"});
  for (std::uint64_t seed = 0; seed < 50; ++seed) {
    const auto melody = MelodyGenerator::generate(progression, cMajor, Difficulty::beginner, seed);
    ASSERT_EQ(melody.size(), progression.size());
    for (std::size_t b = 0; b < melody.size(); ++b) {
      const auto pcs = ChordEngine::pitchClasses(progression[b].name);
      // Exactly two notes, because the beginner rest chance is 0 and these chords can be read.
      ASSERT_EQ(melody[b].size(), 2u);
      EXPECT_EQ(melody[b][0].startBeat, 0);
      EXPECT_EQ(melody[b][1].startBeat, 2);
      for (const MelodyNote& note : melody[b]) {
        EXPECT_GE(note.midi, 72);
        EXPECT_LE(note.midi, 84);
        EXPECT_EQ(note.durationBeats, 1.8);
        EXPECT_NE(std::find(pcs.begin(), pcs.end(), note.midi % 12), pcs.end()) << progression[b].name;
        // Both beginner onsets, 0 and 2, are strong, so the weak range never applies.
        EXPECT_GE(note.velocity, 94);
        EXPECT_LE(note.velocity, 105);
      }
    }
  }
}

TEST(MelodyGenerator, RegistersOnsetsAndVelocitiesPerDifficulty) {
  struct Case {
    Difficulty difficulty;
    int low, high;
    double length;
    std::vector<double> onsets;
  };
  const Case cases[] = {
      {Difficulty::intermediate, 67, 86, 0.82, {0, 1, 2, 3}},
      {Difficulty::advanced, 67, 88, 0.42, {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5}},
  };
  const auto progression = chords({"Am", "F", "C", "G"});
  const KeyState aMinor{"A", KeyMode::minor, false};
  for (const Case& c : cases) {
    SCOPED_TRACE(toString(c.difficulty));
    std::size_t rests = 0, onsets = 0;
    for (std::uint64_t seed = 0; seed < 100; ++seed) {
      for (const auto& bar : MelodyGenerator::generate(progression, aMinor, c.difficulty, seed)) {
        // The chords are readable and the first onset takes no rest test, so no bar can be empty.
        ASSERT_FALSE(bar.empty());
        EXPECT_EQ(bar[0].startBeat, 0) << "the first onset is never a rest";
        onsets += c.onsets.size();
        // With candidates at each onset, a missing note can only be a rest.
        rests += c.onsets.size() - bar.size();
        double last = -1;
        for (const MelodyNote& note : bar) {
          EXPECT_NE(std::find(c.onsets.begin(), c.onsets.end(), note.startBeat), c.onsets.end());
          EXPECT_GT(note.startBeat, last);
          last = note.startBeat;
          EXPECT_GE(note.midi, c.low);
          EXPECT_LE(note.midi, c.high);
          EXPECT_EQ(note.durationBeats, c.length);
          const bool strong = note.startBeat == 0 || note.startBeat == 2;
          EXPECT_GE(note.velocity, strong ? 94 : 76);
          EXPECT_LE(note.velocity, strong ? 105 : 87);
          // Strong beats take chord tones instead, so the scale is checked on weak beats.
          if (!strong) {
            const int pc = note.midi % 12;
            const std::set<int> aMinorScale = {9, 11, 0, 2, 4, 5, 7};
            EXPECT_TRUE(aMinorScale.count(pc));
          }
        }
      }
    }
    EXPECT_GT(rests, 0u);
    // A loose limit that random variation should not reach: at 0.17 on seven of eight onsets about
    // 15 percent are rests, some 480 of 3200, against a limit of 800.
    EXPECT_LT(rests, onsets / 4);
  }
}

// Each length is a little below its onset spacing: 1.8 against 2, 0.82 against 1 and 0.42 against
// 0.5. The last note also ends inside the four-beat bar, at the latest at 3.92.
TEST(MelodyGenerator, NotesNeverOverlap) {
  for (Difficulty difficulty : allDifficulties) {
    for (const auto& bar : MelodyGenerator::generate(chords({"C", "Am", "F", "G"}), cMajor, difficulty, 5)) {
      for (std::size_t i = 1; i < bar.size(); ++i)
        EXPECT_LT(bar[i - 1].startBeat + bar[i - 1].durationBeats, bar[i].startBeat);
      if (!bar.empty()) {
        EXPECT_LT(bar.back().startBeat + bar.back().durationBeats, 4);
      }
    }
  }
}

TEST(MelodyGenerator, SameInputsSameOutputAndTheSeedOnlyChangesNotes) {
  const auto progression = chords({"C", "G", "Am", "F"});
  for (Difficulty difficulty : allDifficulties)
    EXPECT_EQ(MelodyGenerator::generate(progression, cMajor, difficulty, 77),
              MelodyGenerator::generate(progression, cMajor, difficulty, 77));
  // Beginner is used because it has no rests. At the other levels the seed also decides which
  // onsets sound, so the bars could differ in size.
  const auto a = MelodyGenerator::generate(progression, cMajor, Difficulty::beginner, 1);
  const auto b = MelodyGenerator::generate(progression, cMajor, Difficulty::beginner, 2);
  EXPECT_NE(a, b);
  for (std::size_t bar = 0; bar < a.size(); ++bar) {
    ASSERT_EQ(a[bar].size(), b[bar].size());
    for (std::size_t i = 0; i < a[bar].size(); ++i) EXPECT_EQ(a[bar][i].startBeat, b[bar][i].startBeat);
  }
}

TEST(MelodyGenerator, PreviousNoteCarriesAcrossBars) {
  for (std::uint64_t seed = 0; seed < 40; ++seed) {
    const auto melody = MelodyGenerator::generate(chords({"C", "G"}), cMajor, Difficulty::beginner, seed);
    const int last = melody[0].back().midi;
    // G-chord tones in 72-84 are 74, 79, 83; the second bar's first note is one of the three nearest to `last`.
    std::vector<int> tones = {74, 79, 83};
    std::stable_sort(tones.begin(), tones.end(), [&](int x, int y) { return std::abs(x - last) < std::abs(y - last); });
    EXPECT_NE(std::find(tones.begin(), tones.end(), melody[1][0].midi), tones.end());
  }
}

TEST(MelodyGenerator, MatchesTheLiteralAlgorithm) {
  // Covers unreadable chords alone and in the middle of a progression, where the following bars
  // must still line up with the random stream, and a chord with a bass note.
  const std::vector<std::vector<ProgressionStep>> progressions = {
      chords({"C", "G", "Am", "F"}),
      chords({"Dm7", "G7", "Cmaj7", "A7", "Hxyz", "F#m7b5", "B7", "Em"}),
      chords({"Bb", "Eb", "F", "Gm", "Cm", "Bb/D"}),
      chords({"Hxyz"}),
      chords({"C#dim", "Ab", "E", "Cfoo"}),
  };
  const KeyState keys[] = {
      cMajor, {"A", KeyMode::minor, false}, {"Eb", KeyMode::major, true}, {"H", KeyMode::minor, false}};
  // Runs each combination of progression, key, level and seed, and stops at the first mismatch,
  // since later ones would mostly repeat the same cause.
  for (const auto& progression : progressions)
    for (const KeyState& key : keys)
      for (Difficulty difficulty : allDifficulties)
        for (std::uint64_t seed : {0ULL, 1ULL, 0x123456789ABCDEFULL, 0xFFFFFFFFFFFFFFFFULL})
          ASSERT_EQ(MelodyGenerator::generate(progression, key, difficulty, seed),
                    reference(progression, key, difficulty, seed))
              << toString(difficulty) << " " << key.tonic << " seed " << seed;
}

} // namespace zemtrio
