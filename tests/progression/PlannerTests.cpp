/*
 * Checks the notes a planner lays out for one chord in one bar: pitch, onset, end, velocity and
 * gain, with times in seconds from the bar's start. Runs without a seed are compared with tables
 * of nominal values. Runs with a seed are compared with a replay that draws from a second
 * generator started from the same seed, so the replay has to ask for its values in the planner's
 * order. Many comparisons of doubles are exact, so expected times are built with matching
 * arithmetic and not typed as rounded decimals. Plans are expected in order of onset, then of
 * pitch.
 */
#include "progression/PlaybackRandom.h"
#include "progression/ProgressionPlaybackPlanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zemtrio {

namespace {

using Plan = ProgressionPlaybackNotePlan;
using Layer = Plan::Layer;
namespace Planner = ProgressionPlaybackPlanner;

// The third argument is the absolute end in the bar, not a length, so callers add the onset
// themselves. The layer is preset because the planner's output is accompaniment throughout these
// tests.
Plan fixed(int midi, double onset, double end, std::uint8_t velocity, double gain) {
  return Plan{midi, onset, end, velocity, gain, Layer::accompaniment};
}

// Rounds to the nearest step, halves upwards: 0.7 gives 88.9 and so 89, 0.385 gives 48.895 and so
// 49. Nothing is limited to 127 here, and the level has to stay below about 2 for the result to
// fit in eight bits.
std::uint8_t velocityOf(double level) { return static_cast<std::uint8_t>(std::round(level * 127)); }

// The planner's draws, replayed: one generator per call, unit values, humanised level with floor and ceiling.
struct Draws {
  // Both helpers below advance this one generator, so the order in which a test calls them is part
  // of what it checks. One swapped or extra call shifts the values that follow.
  PlaybackRandom random;
  // The range is the full width, not the distance to either side: 0.012 moves an onset by at most
  // 6 ms earlier or later.
  double jitter(double range) { return (random.nextUnit() - 0.5) * range; }
  // Spreads the level by up to 0.04 to either side before limiting it. A nominal 0.385 therefore
  // lies between 0.345 and 0.425, while a nominal 0 ends at the floor of 0.2.
  double level(double nominal) { return std::min(std::max(nominal + (random.nextUnit() - 0.5) * 0.08, 0.2), 1.0); }
};

std::vector<int> midis(const std::vector<Plan>& plans) {
  std::vector<int> result;
  for (const Plan& plan : plans) result.push_back(plan.midi);
  return result;
}

// Compares neighbours only, which is enough for the whole list. Equal pitches at one onset are
// accepted, and lists of no or one plan pass, since the index starts at 1 and nothing is
// subtracted from an unsigned size.
void expectSorted(const std::vector<Plan>& plans) {
  for (std::size_t i = 1; i < plans.size(); ++i) {
    EXPECT_TRUE(plans[i - 1].offset < plans[i].offset ||
                (plans[i - 1].offset == plans[i].offset && plans[i - 1].midi <= plans[i].midi))
        << "plans " << i - 1 << " and " << i;
  }
}

} // namespace

// Three notes are the special case: the middle one is played again to fill the fourth place.
// Longer voicings are cut to their first four notes, and shorter ones are not padded.
TEST(PlannerArpeggioShape, Table) {
  struct Case {
    std::vector<int> notes;
    std::vector<int> shape;
  };
  const Case cases[] = {
      {{}, {}},
      {{60}, {60}},
      {{60, 64}, {60, 64}},
      {{60, 64, 67}, {60, 64, 67, 64}},
      {{60, 64, 67, 70}, {60, 64, 67, 70}},
      {{60, 64, 67, 70, 74}, {60, 64, 67, 70}},
      {{48, 52, 55, 58, 62, 65}, {48, 52, 55, 58}},
  };
  for (const Case& c : cases) EXPECT_EQ(Planner::arpeggio(c.notes), c.shape);
}

TEST(Planner, UnusableInputGivesNoPlans) {
  // NaN needs its own row because it fails every ordered comparison, so a test for zero or less
  // would let it through. Infinity is positive and would pass that test too.
  const double durations[] = {0,
                              -1,
                              -0.0,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
  for (PianoPlayStyle style : allPianoPlayStyles) {
    // An empty voicing has to be caught before any style looks at its first or last note, with a
    // seed as well as without one.
    EXPECT_TRUE(Planner::accompaniment({}, 0, 2, style, 7).empty());
    EXPECT_TRUE(Planner::accompaniment({}, 0, 2, style, std::nullopt).empty());
    for (double duration : durations) EXPECT_TRUE(Planner::accompaniment({60, 64, 67}, 0, duration, style, 7).empty());
  }
  for (UkuleleStyle style : allUkuleleStyles) {
    EXPECT_TRUE(Planner::ukulele({}, 2, style, 7, 0.72).empty());
    for (double duration : durations) EXPECT_TRUE(Planner::ukulele({67, 64, 60, 55}, duration, style, 7, 0.72).empty());
  }
}

// Notes far outside MIDI (a batch request may hold any 32-bit integer) wrap around when moved by an octave, as in
// VoiceLeading, instead of overflowing.
TEST(Planner, OctaveShiftsOfExtremeNotesWrap) {
  // Moving the lowest integer down by 12 steps first to the highest one and then 11 further, which
  // gives highest - 11. Moving the highest up by 12 gives lowest + 11 in the same way.
  constexpr int lowest = std::numeric_limits<int>::min();
  constexpr int highest = std::numeric_limits<int>::max();
  EXPECT_EQ(Planner::accompaniment({lowest}, 0, 2, PianoPlayStyle::leftHand, std::nullopt)[0].midi, highest - 11);
  std::vector<int> figure;
  for (const auto& plan : Planner::accompaniment({highest}, 0, 2, PianoPlayStyle::blockArpeggio, std::nullopt))
    figure.push_back(plan.midi);
  // Both notes start at 0, so pitch decides the order. The figure's note was meant to lie an
  // octave above the block note, but after wrapping it is the lower number and comes first.
  EXPECT_EQ(figure, (std::vector<int>{lowest + 11, highest}));
}

TEST(Planner, BlockWorkedExample) {
  // The voicing is passed unsorted on purpose: the stagger of 8 ms per note has to follow rising
  // pitch, not the order of the input.
  const auto plans = Planner::accompaniment({67, 60, 64}, 0, 2, PianoPlayStyle::block, std::nullopt);
  const std::vector<Plan> expected = {fixed(60, 0, 1.9, 89, 0.7), fixed(64, 0.008, 0.008 + 0.95 * 2, 89, 0.7),
                                      fixed(67, 0.016, 0.016 + 0.95 * 2, 89, 0.7)};
  EXPECT_EQ(plans, expected);
  // The block styles draw nothing: a seed changes nothing.
  EXPECT_EQ(Planner::accompaniment({67, 60, 64}, 0, 2, PianoPlayStyle::block, 12345), expected);
}

TEST(Planner, ArpeggioWorkedExampleWithoutSeed) {
  const auto plans = Planner::accompaniment({60, 64, 67}, 0, 2, PianoPlayStyle::arpeggio, std::nullopt);
  ASSERT_EQ(plans.size(), 4u);
  const int notes[] = {60, 64, 67, 64};
  // Four notes share the bar of 2 s, so they start 2 / 4 = 0.5 s apart.
  const double onsets[] = {0, 0.5, 1.0, 1.5};
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(plans[k].midi, notes[k]);
    EXPECT_EQ(plans[k].offset, onsets[k]);
    // Subtracting the onset again can lose the last bits, so the length is compared with a
    // tolerance. The end itself is compared exactly on the next line.
    EXPECT_DOUBLE_EQ(plans[k].endOffset - plans[k].offset, 1.76);
    EXPECT_EQ(plans[k].endOffset, onsets[k] + 0.88 * 2);
    EXPECT_EQ(plans[k].velocity, 89);
    EXPECT_EQ(plans[k].gain, 0.7);
    EXPECT_EQ(plans[k].layer, Layer::accompaniment);
  }
}

// Each row lists block and figure notes merged by onset. In the mixed styles the figure lies an
// octave above the block and is quieter: for blockArpeggio 0.56 gives velocity 71 and 0.455 gives
// 58. Five figure notes start b / 5 = 0.4 s apart, six start b / 6 apart. The fractions stay
// written out as b * 2 / 5 because 0.8 could differ in the last bit and the plans are compared
// exactly.
TEST(Planner, FixedStylesTable) {
  struct Case {
    PianoPlayStyle style;
    std::vector<Plan> expected;
  };
  const double b = 2;
  const Case cases[] = {
      {PianoPlayStyle::leftHand,
       {fixed(48, 0, 0.95 * b, 80, 0.63), fixed(52, 0.01, 0.01 + 0.95 * b, 80, 0.63),
        fixed(55, 0.02, 0.02 + 0.95 * b, 80, 0.63)}},
      {PianoPlayStyle::blockArpeggio,
       {fixed(60, 0, 0.98 * b, 71, 0.56), fixed(72, 0, 0.88 * b, 58, 0.455),
        fixed(64, 0.008, 0.008 + 0.98 * b, 71, 0.56), fixed(67, 0.016, 0.016 + 0.98 * b, 71, 0.56),
        fixed(76, 0.5, 0.5 + 0.88 * b, 58, 0.455), fixed(79, 1, 1 + 0.88 * b, 58, 0.455),
        fixed(76, 1.5, 1.5 + 0.88 * b, 58, 0.455)}},
      {PianoPlayStyle::blockArpeggioTwo,
       {fixed(60, 0, 0.98 * b, 69, 0.546), fixed(72, 0, 0.82 * b, 55, 0.434),
        fixed(64, 0.008, 0.008 + 0.98 * b, 69, 0.546), fixed(67, 0.016, 0.016 + 0.98 * b, 69, 0.546),
        fixed(76, b * 1 / 5, b * 1 / 5 + 0.82 * b, 55, 0.434), fixed(79, b * 2 / 5, b * 2 / 5 + 0.82 * b, 55, 0.434),
        fixed(76, b * 3 / 5, b * 3 / 5 + 0.82 * b, 55, 0.434), fixed(72, b * 4 / 5, b * 4 / 5 + 0.82 * b, 55, 0.434)}},
      {PianoPlayStyle::blockArpeggioThree,
       {fixed(60, 0, 0.98 * b, 69, 0.546), fixed(79, 0, 0.82 * b, 55, 0.434),
        fixed(64, 0.008, 0.008 + 0.98 * b, 69, 0.546), fixed(67, 0.016, 0.016 + 0.98 * b, 69, 0.546),
        fixed(72, b * 1 / 6, b * 1 / 6 + 0.82 * b, 55, 0.434), fixed(76, b * 2 / 6, b * 2 / 6 + 0.82 * b, 55, 0.434),
        fixed(79, b * 3 / 6, b * 3 / 6 + 0.82 * b, 55, 0.434), fixed(76, b * 4 / 6, b * 4 / 6 + 0.82 * b, 55, 0.434),
        fixed(72, b * 5 / 6, b * 5 / 6 + 0.82 * b, 55, 0.434)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toString(c.style));
    EXPECT_EQ(Planner::accompaniment({60, 64, 67}, 0, b, c.style, std::nullopt), c.expected);
  }
}

// The bar opens with the bass note alone, and the three-note chord follows on beats 1, 2 and 3,
// which makes 1 + 3 * 3 = 10 plans. Root 2 gives the bass note 36 + 2 = 38.
TEST(Planner, BassWorkedExample) {
  const double b = 2;
  const auto plans = Planner::accompaniment({62, 66, 69}, 2, b, PianoPlayStyle::bass, std::nullopt);
  ASSERT_EQ(plans.size(), 10u);
  EXPECT_EQ(plans[0], fixed(38, 0, 0.475 * b, 89, 0.7));
  for (int beat = 1; beat <= 3; ++beat) {
    for (int k = 0; k < 3; ++k) {
      // Skips the bass note and then counts three plans per beat: beat 2 with k = 1 is plan 1 + 3
      // + 1 = 5.
      const Plan& plan = plans[static_cast<std::size_t>(1 + (beat - 1) * 3 + k)];
      const double onset = beat * b / 4 + k * 0.006;
      EXPECT_EQ(plan, fixed(62 + (k == 0 ? 0 : k == 1 ? 4 : 7), onset, onset + 0.55 * b / 4, 49, 0.385));
    }
  }
  // The bass note is the root in 36-47 whatever the voicing's register or a pitch class outside 0-11.
  EXPECT_EQ(Planner::accompaniment({84, 88}, 11, b, PianoPlayStyle::bass, std::nullopt)[0].midi, 47);
  // 14 is reduced by an octave to 2, which gives 38 again.
  EXPECT_EQ(Planner::accompaniment({84, 88}, 14, b, PianoPlayStyle::bass, std::nullopt)[0].midi, 38);
  // The remainder of -1 by 12 is -1 in C++, which would give 35. The root has to be brought into
  // 0-11 first, where it becomes 11 and gives 47.
  EXPECT_EQ(Planner::accompaniment({84, 88}, -1, b, PianoPlayStyle::bass, std::nullopt)[0].midi, 47);
}

TEST(Planner, BassWithSeedVariesTheChordVelocitiesAroundFortyNineWithOneDrawPerNote) {
  const double b = 2;
  const std::uint64_t seed = 0xC0FFEE;
  const auto plans = Planner::accompaniment({62, 66, 69}, 2, b, PianoPlayStyle::bass, seed);
  ASSERT_EQ(plans.size(), 10u);
  EXPECT_EQ(plans[0], fixed(38, 0, 0.475 * b, 89, 0.7));
  // The bass note takes no draw, so the first value belongs to plans[1]. If it took one, each
  // chord note below would be compared with its neighbour's level.
  Draws draws{PlaybackRandom(seed)};
  bool varied = false;
  for (std::size_t i = 1; i < plans.size(); ++i) {
    const double level = draws.level(0.385);
    EXPECT_EQ(plans[i].gain, level);
    EXPECT_EQ(plans[i].velocity, velocityOf(level));
    // The bounds follow from the spread of the level: 0.345 * 127 = 43.8 rounds to 44, and 0.425 *
    // 127 = 53.98 rounds to 54.
    EXPECT_GE(plans[i].velocity, 44);
    EXPECT_LE(plans[i].velocity, 54);
    varied = varied || plans[i].velocity != 49;
    // Recovers beat and place in the chord from the index. For i = 5 the beat is 4 / 3 + 1 = 2 and
    // the place is 4 % 3 = 1, so the onset is 1 + 0.006 s.
    const double onset = static_cast<double>((i - 1) / 3 + 1) * b / 4 + static_cast<double>((i - 1) % 3) * 0.006;
    EXPECT_EQ(plans[i].offset, onset) << "no jitter in the bass style";
  }
  // Without this a seed that changed no velocity would still satisfy the bounds above.
  EXPECT_TRUE(varied);
}

// One block note and six figure notes remain even when there is a single pitch to choose from. The
// block note leads because 60 is below 72 at the shared onset 0.
TEST(Planner, BlockArpeggioThreeOverOneNote) {
  const auto plans = Planner::accompaniment({60}, 0, 2, PianoPlayStyle::blockArpeggioThree, std::nullopt);
  EXPECT_EQ(midis(plans), (std::vector<int>{60, 72, 72, 72, 72, 72, 72}));
  EXPECT_EQ(plans[0].velocity, 69);
}

// An index beyond the voicing falls back to the last note. The five-note figure 0, 1, 2, 1, 0 over
// 72 and 76 therefore becomes 0, 1, 1, 1, 0.
TEST(Planner, FiguresOverShortVoicingsRepeatTheLastIndex) {
  const auto two = Planner::accompaniment({60, 64}, 0, 2, PianoPlayStyle::blockArpeggioTwo, std::nullopt);
  std::vector<int> figure;
  // Velocity 55 picks out the figure, because the block notes of this style have 69.
  for (const Plan& plan : two)
    if (plan.velocity == 55) figure.push_back(plan.midi);
  EXPECT_EQ(figure, (std::vector<int>{72, 76, 76, 76, 72}));
  const auto three = Planner::accompaniment({60, 64}, 0, 2, PianoPlayStyle::blockArpeggioThree, std::nullopt);
  figure.clear();
  for (const Plan& plan : three)
    if (plan.velocity == 55) figure.push_back(plan.midi);
  // Sorted by onset; the figure 1, 0, 1, 1, 1, 0 over 72, 76.
  EXPECT_EQ(figure, (std::vector<int>{76, 72, 76, 76, 76, 72}));
}

TEST(Planner, BlockAndFigureSharingOnsetZeroPutTheLowerNoteFirst) {
  for (PianoPlayStyle style :
       {PianoPlayStyle::blockArpeggio, PianoPlayStyle::blockArpeggioTwo, PianoPlayStyle::blockArpeggioThree}) {
    SCOPED_TRACE(toString(style));
    const auto plans = Planner::accompaniment({60, 64, 67}, 0, 2, style, std::nullopt);
    EXPECT_EQ(plans[0].midi, 60);
    EXPECT_EQ(plans[1].offset, 0);
    // blockArpeggioThree opens its figure with the top note, 67 + 12 = 79, and the other two open
    // with the lowest, 72. Either comes before the second block note, which waits until 0.008 s.
    EXPECT_EQ(plans[1].midi, style == PianoPlayStyle::blockArpeggioThree ? 79 : 72);
    expectSorted(plans);
  }
}

TEST(Planner, ArpeggioDrawOrderIsJitterThenLevelPerNote) {
  const double b = 1.5;
  // The seeds include both ends of the 64-bit range. Seed 0 has to count as a seed and must not be
  // taken for the absence of one.
  for (std::uint64_t seed : {0ULL, 1ULL, 42ULL, 0xFFFFFFFFFFFFFFFFULL}) {
    SCOPED_TRACE(seed);
    auto plans = Planner::accompaniment({60, 64, 67}, 0, b, PianoPlayStyle::arpeggio, seed);
    std::vector<Plan> expected;
    Draws draws{PlaybackRandom(seed)};
    const int figure[] = {60, 64, 67, 64};
    for (int k = 0; k < 4; ++k) {
      // Jitter and level are drawn in separate statements because C++ leaves the evaluation order
      // of function arguments open. The onset is not limited to 0, so the first note may start up
      // to 6 ms before the bar.
      const double onset = b * k / 4 + draws.jitter(0.012);
      const double level = draws.level(0.7);
      expected.push_back(fixed(figure[k], onset, onset + 0.88 * b, velocityOf(level), level));
    }
    std::stable_sort(expected.begin(), expected.end(), [](const Plan& x, const Plan& y) {
      return x.offset != y.offset ? x.offset < y.offset : x.midi < y.midi;
    });
    EXPECT_EQ(plans, expected);
  }
}

TEST(Planner, BlockPartDrawsNothingAndFigureDrawsStartWithItsFirstNote) {
  const double b = 2;
  const std::uint64_t seed = 99;
  const auto plans = Planner::accompaniment({60, 64, 67}, 0, b, PianoPlayStyle::blockArpeggioTwo, seed);
  Draws draws{PlaybackRandom(seed)};
  std::vector<Plan> expected = {fixed(60, 0, 0.98 * b, 69, 0.546), fixed(64, 0.008, 0.008 + 0.98 * b, 69, 0.546),
                                fixed(67, 0.016, 0.016 + 0.98 * b, 69, 0.546)};
  const int figure[] = {72, 76, 79, 76, 72};
  for (int k = 0; k < 5; ++k) {
    const double onset = b * k / 5 + draws.jitter(0.012);
    const double level = draws.level(0.434);
    expected.push_back(fixed(figure[k], onset, onset + 0.82 * b, velocityOf(level), level));
  }
  // Sorting matters here. The figure's first note can move to either side of the block note at 0,
  // so a jitter of -0.003 puts 72 before 60.
  std::stable_sort(expected.begin(), expected.end(), [](const Plan& x, const Plan& y) {
    return x.offset != y.offset ? x.offset < y.offset : x.midi < y.midi;
  });
  EXPECT_EQ(plans, expected);
}

TEST(Planner, SameSeedSamePlansAndNoSeedMeansNominal) {
  const std::vector<int> voicing = {55, 60, 64, 67, 71};
  for (PianoPlayStyle style : allPianoPlayStyles) {
    SCOPED_TRACE(toString(style));
    for (std::uint64_t seed : {3ULL, 77ULL, 123456789ULL}) {
      EXPECT_EQ(Planner::accompaniment(voicing, 7, 1.7, style, seed),
                Planner::accompaniment(voicing, 7, 1.7, style, seed));
    }
    // With no seed the onsets cannot be negative. A seeded arpeggio would not meet that, as its
    // first note may be pulled before 0.
    for (const Plan& plan : Planner::accompaniment(voicing, 7, 1.7, style, std::nullopt)) {
      ASSERT_TRUE(plan.gain.has_value());
      EXPECT_EQ(plan.velocity, velocityOf(*plan.gain));
      EXPECT_GE(plan.offset, 0);
    }
  }
  for (UkuleleStyle style : allUkuleleStyles) {
    SCOPED_TRACE(toString(style));
    EXPECT_EQ(Planner::ukulele({67, 64, 60, 55}, 2, style, 5, 0.72),
              Planner::ukulele({67, 64, 60, 55}, 2, style, 5, 0.72));
    // Different seeds have to be audible in each ukulele style. The same is not asked of the piano
    // styles, since the block style ignores its seed.
    EXPECT_NE(Planner::ukulele({67, 64, 60, 55}, 2, style, 5, 0.72),
              Planner::ukulele({67, 64, 60, 55}, 2, style, 6, 0.72));
  }
}

TEST(Planner, HumanisedPianoOnsetsStayWithinSixMilliseconds) {
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    const auto plans = Planner::accompaniment({60, 64, 67}, 0, 2, PianoPlayStyle::arpeggio, seed);
    for (const Plan& plan : plans) {
      // Finds the nearest multiple of 0.5 s, the spacing of four notes in 2 s: 0.997 becomes
      // round(1.994) / 2 = 1.0. This works because the jitter is far smaller than half the
      // spacing.
      const double nominal = std::round(plan.offset * 2) / 2;
      EXPECT_LE(std::abs(plan.offset - nominal), 0.006);
      EXPECT_GE(*plan.gain, 0.66);
      EXPECT_LE(*plan.gain, 0.74);
    }
  }
}

TEST(PlannerUkulele, StrumWithoutSeed) {
  const double b = 1.2;
  const auto plans = Planner::ukulele({69, 64, 60, 67}, b, UkuleleStyle::strum, std::nullopt, 0.72);
  ASSERT_EQ(plans.size(), 4u);
  const int notes[] = {60, 64, 67, 69};
  for (std::size_t k = 0; k < 4; ++k) {
    const double onset = static_cast<double>(k) * 0.018;
    EXPECT_EQ(plans[k], fixed(notes[k], onset, onset + 0.95 * b, 91, 0.72));
  }
}

TEST(PlannerUkulele, IslandStrokes) {
  const double b = 2;
  const auto plans = Planner::ukulele({55, 60, 64, 69}, b, UkuleleStyle::island, std::nullopt, 0.72);
  // Slots 0, 2, 6 are down-strokes (four notes up), 3, 5, 7 up-strokes (top three, from the top down).
  struct Stroke {
    int slot;
    std::vector<int> notes;
    double level;
  };
  const Stroke strokes[] = {{0, {55, 60, 64, 69}, 0.72},   {2, {55, 60, 64, 69}, 0.72}, {3, {69, 64, 60}, 0.7 * 0.72},
                            {5, {69, 64, 60}, 0.7 * 0.72}, {6, {55, 60, 64, 69}, 0.72}, {7, {69, 64, 60}, 0.7 * 0.72}};
  // No sorting is needed: a stroke spreads over at most 3 * 0.014 = 0.042 s, while the next slot
  // is b / 8 = 0.25 s away.
  std::vector<Plan> expected;
  for (const Stroke& stroke : strokes) {
    for (std::size_t k = 0; k < stroke.notes.size(); ++k) {
      const double onset = stroke.slot * b / 8 + static_cast<double>(k) * 0.014;
      expected.push_back(fixed(stroke.notes[k], onset, onset + 1.7 * b / 8, velocityOf(stroke.level), stroke.level));
    }
  }
  EXPECT_EQ(plans, expected);
  // An up-stroke's first note is its highest.
  EXPECT_EQ(plans[8].midi, 69);
  // Eight notes from the strokes in slots 0 and 2 come first, and slot 3 starts at 3 * 0.25 = 0.75
  // s.
  EXPECT_EQ(plans[8].offset, 0.75);
}

TEST(PlannerUkulele, IslandUpStrokesWithFewerThanFourNotesPlayAllFromTheTop) {
  const auto plans = Planner::ukulele({60, 64, 67}, 2, UkuleleStyle::island, std::nullopt, 1);
  std::vector<int> upStroke;
  // Slot 3 fills the time from 0.75 to 1.0 s, so this window holds exactly one up-stroke.
  for (const Plan& plan : plans)
    if (plan.offset >= 0.75 && plan.offset < 1.0) upStroke.push_back(plan.midi);
  EXPECT_EQ(upStroke, (std::vector<int>{67, 64, 60}));
  // Six strokes of three notes each, since with three notes the down-strokes and the up-strokes
  // both play them all.
  EXPECT_EQ(plans.size(), 18u);
}

// The pattern is 0, 1, 2, 3, 2, 1 with indices limited to the last note, so three notes give 0, 1,
// 2, 2, 2, 1. A fifth note is not reached.
TEST(PlannerUkulele, FingerpickIndices) {
  struct Case {
    std::vector<int> notes;
    std::vector<int> picked;
  };
  const Case cases[] = {
      {{60}, {60, 60, 60, 60, 60, 60}},
      {{60, 64}, {60, 64, 64, 64, 64, 64}},
      {{60, 64, 67}, {60, 64, 67, 67, 67, 64}},
      {{55, 60, 64, 69}, {55, 60, 64, 69, 64, 60}},
      {{55, 60, 64, 69, 72}, {55, 60, 64, 69, 64, 60}},
  };
  for (const Case& c : cases) {
    const auto plans = Planner::ukulele(c.notes, 1.8, UkuleleStyle::fingerpick, std::nullopt, 0.72);
    EXPECT_EQ(midis(plans), c.picked);
    for (std::size_t s = 0; s < plans.size(); ++s) {
      EXPECT_EQ(plans[s].offset, static_cast<double>(s) * 1.8 / 6);
      EXPECT_EQ(plans[s].endOffset, plans[s].offset + 0.9 * 1.8);
      EXPECT_EQ(plans[s].gain, 0.85 * 0.72);
      EXPECT_EQ(plans[s].velocity, 78);
    }
  }
}

TEST(PlannerUkulele, StrumDrawOrderAndClampingWithEndFromTheClampedOnset) {
  const double b = 1.2;
  bool sawClamp = false;
  for (std::uint64_t seed = 1; seed <= 64; ++seed) {
    SCOPED_TRACE(seed);
    const auto plans = Planner::ukulele({55, 60, 64, 69}, b, UkuleleStyle::strum, seed, 0.72);
    Draws draws{PlaybackRandom(seed)};
    std::vector<Plan> expected;
    const int notes[] = {55, 60, 64, 69};
    for (int k = 0; k < 4; ++k) {
      const double raw = k * 0.018 + draws.jitter(0.006);
      // The end is measured from the limited onset. A raw onset of -0.002 gives a note from 0 to
      // 1.14 s, not to 1.138, so its length is kept.
      const double onset = std::max(raw, 0.0);
      // Only the first string can get here, as the second starts at 0.018 and moves by at most 3
      // ms.
      sawClamp = sawClamp || raw < 0;
      const double level = draws.level(0.72);
      expected.push_back(fixed(notes[k], onset, onset + 0.95 * b, velocityOf(level), level));
    }
    std::stable_sort(expected.begin(), expected.end(), [](const Plan& x, const Plan& y) {
      return x.offset != y.offset ? x.offset < y.offset : x.midi < y.midi;
    });
    EXPECT_EQ(plans, expected);
  }
  EXPECT_TRUE(sawClamp) << "some seed should pull the first note before the bar";
}

TEST(PlannerUkulele, FingerpickJitterIsTenMillisecondsAndLevelsAreClamped) {
  for (std::uint64_t seed = 0; seed < 100; ++seed) {
    const auto plans = Planner::ukulele({55, 60, 64, 69}, 1.8, UkuleleStyle::fingerpick, seed, 0.72);
    Draws draws{PlaybackRandom(seed)};
    for (std::size_t s = 0; s < 6; ++s) {
      const double onset = std::max(static_cast<double>(s) * 1.8 / 6 + draws.jitter(0.010), 0.0);
      const double level = draws.level(0.85 * 0.72);
      // The onset identifies the note, since picks lie 0.3 s apart and move by at most 5 ms. It is
      // recomputed with the same arithmetic, so an exact match is expected.
      const auto found = std::find_if(plans.begin(), plans.end(), [&](const Plan& p) { return p.offset == onset; });
      ASSERT_NE(found, plans.end());
      EXPECT_EQ(found->gain, level);
      EXPECT_EQ(found->endOffset, onset + 0.9 * 1.8);
    }
  }
  // A loud factor is limited to 1 with a seed, and taken as it is without one.
  for (const Plan& plan : Planner::ukulele({60}, 1, UkuleleStyle::strum, 9, 1.5)) EXPECT_EQ(plan.gain, 1.0);
  // Even a factor of 0 leaves a seeded note at the floor of 0.2.
  for (const Plan& plan : Planner::ukulele({60}, 1, UkuleleStyle::strum, 9, 0.0)) EXPECT_EQ(plan.gain, 0.2);
  for (const Plan& plan : Planner::ukulele({60}, 1, UkuleleStyle::strum, std::nullopt, 1.5)) {
    EXPECT_EQ(plan.gain, 1.5);
    // 1.5 * 127 = 190.5 rounds up to 191, above the MIDI limit of 127 but still within eight bits.
    EXPECT_EQ(plan.velocity, 191);
  }
}

} // namespace zemtrio
