/*
 * Checks how a sequence turns a snapshot of settings into bars of notes, handed to a sink one bar
 * at a time with their start times. Preparing up to a time emits the bars due by then, advances
 * the bar number and records a boundary, which later answers which step is sounding. Two sources
 * of chance are kept apart: the snapshot's seed shapes finite melodies, while a running expression
 * generator supplies a seed per accompanied bar and per pass of an endless solo. Many tests
 * therefore replay the expected draws and compare the generator's final state.
 */
#include "progression/MelodyGenerator.h"
#include "progression/PlaybackRandom.h"
#include "progression/ProgressionPlaybackPlanner.h"
#include "progression/ProgressionSequence.h"

#include "theory/ChordEngine.h"
#include "theory/Ukulele.h"
#include "theory/VoiceLeading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zemtrio {

namespace {

using Plan = ProgressionPlaybackNotePlan;
using Layer = Plan::Layer;

// One delivery to the sink. Offsets inside the plans count from the start of the bar, while the
// start itself is in the time of the whole sequence.
struct Bar {
  std::vector<Plan> plans;
  double at = 0;

  // Keeps the order of the plans, so a layer can be compared directly with a planner's or
  // generator's output.
  std::vector<Plan> layer(Layer which) const {
    std::vector<Plan> result;
    for (const Plan& plan : plans)
      if (plan.layer == which) result.push_back(plan);
    return result;
  }
};

// Stores copies, so recorded bars stay as delivered while the sequence moves on or its snapshot is
// replaced.
struct RecordingSink : ProgressionNoteSink {
  std::vector<Bar> bars;
  void schedule(const std::vector<Plan>& plans, double barStart) override { bars.push_back({plans, barStart}); }
};

ProgressionStep step(const char* name, std::optional<std::vector<int>> voicing = std::nullopt) {
  ProgressionStep result;
  result.name = name;
  result.voicingMIDIs = std::move(voicing);
  return result;
}

// Shared starting point whose values the tests rely on: 120 bpm makes a bar exactly 2 s long, a
// number without rounding error, and the block style draws no variation of its own. Tests change
// just the fields they are about.
ProgressionPlaybackSnapshot snapshot(std::vector<ProgressionStep> steps) {
  ProgressionPlaybackSnapshot result;
  result.steps = std::move(steps);
  result.key = KeyState{"C", KeyMode::major, false};
  result.bpm = 120;
  result.style = PianoPlayStyle::block;
  result.accompaniment = true;
  result.melody = true;
  result.difficulty = Difficulty::intermediate;
  result.soloLoop = SoloLoop::once;
  result.seed = 4242;
  return result;
}

std::vector<ProgressionStep> fourChords() { return {step("C"), step("Am"), step("F"), step("G")}; }

// Prepares bars one by one and returns what the sink received.
std::vector<Bar> run(ProgressionSequence& sequence, int bars) {
  // The sink is new for each call but the sequence keeps its position, so a second call would go
  // on with later bars. Asking for exactly the next start gives one bar per call, provided there
  // is at least one step.
  RecordingSink sink;
  for (int i = 0; i < bars; ++i) sequence.prepare(sequence.nextBarStart(), sink);
  return sink.bars;
}

std::vector<int> accompanimentNotes(const Bar& bar) {
  std::vector<int> notes;
  for (const Plan& plan : bar.layer(Layer::accompaniment)) notes.push_back(plan.midi);
  return notes;
}

} // namespace

// A bar has four beats and so lasts 240 / bpm seconds, with the tempo limited to 50-220. That
// gives 4.8 s at the slow end and 240 / 220 s at the fast end. NaN counts as the slowest tempo.
TEST(ProgressionSequence, BarDurations) {
  struct Case {
    double bpm;
    double seconds;
  };
  const Case cases[] = {
      {120, 2.0},
      {300, 240.0 / 220},
      {220, 240.0 / 220},
      {30, 4.8},
      {50, 4.8},
      {49.999, 4.8},
      {60, 4.0},
      {0, 4.8},
      {-120, 4.8},
      {std::numeric_limits<double>::quiet_NaN(), 4.8},
      {std::numeric_limits<double>::infinity(), 240.0 / 220},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpm);
    EXPECT_EQ(ProgressionSequence::barDuration(c.bpm), c.seconds);
    auto s = snapshot(fourChords());
    s.bpm = c.bpm;
    ProgressionSequence sequence(s);
    const auto bars = run(sequence, 3);
    EXPECT_EQ(bars[1].at, c.seconds);
    // Starts are added up bar by bar, so the expected value is a sum as well.
    EXPECT_EQ(bars[2].at, c.seconds + c.seconds);
  }
  EXPECT_NEAR(ProgressionSequence::barDuration(300), 1.0909, 1e-4);
}

TEST(ProgressionSequence, EmptyProgressionPreparesNothingAndNeverAdvances) {
  ProgressionSequence sequence(snapshot({}));
  RecordingSink sink;
  // With no steps there is no bar to advance by, so even a time far ahead has to return at once
  // and leave position and generator untouched.
  for (double t : {0.0, 1.0, 100.0, 1e9}) sequence.prepare(t, sink);
  EXPECT_TRUE(sink.bars.empty());
  EXPECT_EQ(sequence.nextBarStart(), 0);
  EXPECT_EQ(sequence.barNumber(), 0);
  EXPECT_TRUE(sequence.boundaries().empty());
  EXPECT_EQ(sequence.barIndex(5), 0);
  EXPECT_EQ(sequence.expression().state(), 4242u);
}

// A bar is prepared when it starts less than 6 ms after the requested time, and the limit itself
// is excluded. The bar at 0 is therefore missing at -0.006 and present at -0.0059. For the bar at
// 2 s, 1.994 is too early and a nanosecond more is enough. Asking for 20 s yields the bars at 0, 2
// ... 20, which are eleven.
TEST(ProgressionSequence, LookAheadMargin) {
  struct Case {
    double through;
    std::size_t bars;
  };
  const double b = 2;
  const Case cases[] = {
      {-1, 0}, {-0.006, 0},         {-0.0059, 1},       {0, 1},      {0.006, 1}, {b - 0.006, 1}, {b - 0.006 + 1e-9, 2},
      {b, 2},  {2 * b - 0.0061, 2}, {2 * b - 0.005, 3}, {10 * b, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.through);
    ProgressionSequence sequence(snapshot(fourChords()));
    RecordingSink sink;
    sequence.prepare(c.through, sink);
    EXPECT_EQ(sink.bars.size(), c.bars);
    EXPECT_EQ(sequence.barNumber(), static_cast<long long>(c.bars));
    for (std::size_t i = 0; i < sink.bars.size(); ++i) EXPECT_EQ(sink.bars[i].at, static_cast<double>(i) * b);
  }
}

TEST(ProgressionSequence, StepsLoopAndBoundariesGiveTheBarIndex) {
  ProgressionSequence sequence(snapshot(fourChords()));
  RecordingSink sink;
  sequence.prepare(0, sink);
  // A time before the first boundary gives index 0 and not an error.
  EXPECT_EQ(sequence.barIndex(-1), 0);
  EXPECT_EQ(sequence.barIndex(0), 0);
  sequence.prepare(5, sink); // bars at 0, 2, 4
  ASSERT_EQ(sink.bars.size(), 3u);
  struct Case {
    double at;
    int index;
  };
  // A bar owns its start but not its end: 1.999 is still step 0 and 2 is step 1. Times after the
  // last prepared bar, such as 100, stay with that bar.
  for (const Case& c : {Case{0, 0}, Case{1.999, 0}, Case{2, 1}, Case{3.5, 1}, Case{4, 2}, Case{100, 2}})
    EXPECT_EQ(sequence.barIndex(c.at), c.index) << c.at;
  sequence.prepare(12, sink); // up to the bar at 12: indices 3, 0, 1, 2
  EXPECT_EQ(sink.bars.size(), 7u);
  // The bar at 8 s is the fifth, and 4 mod 4 = 0.
  EXPECT_EQ(sequence.barIndex(8.5), 0);
  EXPECT_EQ(sequence.barIndex(12), 2);
}

TEST(ProgressionSequence, OldBoundariesAreForgottenButTwoAlwaysRemain) {
  ProgressionSequence sequence(snapshot(fourChords()));
  RecordingSink sink;
  sequence.prepare(20, sink); // eleven bars, 0 ... 20
  // Entries go while the second one starts before t - 2 = 18: the first kept is the bar at 16.
  ASSERT_FALSE(sequence.boundaries().empty());
  EXPECT_EQ(sequence.boundaries().front().time, 16);
  EXPECT_EQ(sequence.boundaries().back().time, 20);
  // 17 s lies in the bar that began at 16, number 8, and 8 mod 4 = 0.
  EXPECT_EQ(sequence.barIndex(17), 0);
  EXPECT_EQ(sequence.barIndex(0), 0) << "before every remembered boundary";
  sequence.prepare(1000, sink);
  EXPECT_GE(sequence.boundaries().size(), 2u);
  // Pruning also runs when no bar is prepared.
  ProgressionSequence other(snapshot(fourChords()));
  other.prepare(6, sink); // bars at 0, 2, 4, 6; the one at 0 goes since the next starts before 6 - 2
  EXPECT_EQ(other.boundaries().size(), 3u);
  EXPECT_EQ(other.boundaries().front().time, 2);
  // A time that goes backwards neither adds nor removes entries.
  other.prepare(-10, sink);
  EXPECT_EQ(other.boundaries().size(), 3u);
  // The limit is 7.9 - 2 = 5.9. The entry at 2 goes because its successor starts at 4, and the
  // entry at 4 stays because its successor starts at 6.
  other.prepare(7.9, sink); // no bar (the next starts at 8), but the bar at 2 is forgotten
  EXPECT_EQ(other.boundaries().size(), 2u);
  EXPECT_EQ(other.boundaries().front().time, 4);
  other.prepare(100, sink); // bars up to 100 s: 96, 98 and 100 remain
  EXPECT_EQ(other.boundaries().size(), 3u);
  EXPECT_EQ(other.boundaries().front().time, 96);
  other.prepare(101.9, sink); // no bar; the entry at 96 goes, and two entries always remain
  ASSERT_EQ(other.boundaries().size(), 2u);
  EXPECT_EQ(other.boundaries().front().time, 98);
  // The bar at 100 s is number 50, and 50 mod 4 = 2.
  EXPECT_EQ(other.barIndex(101.9), 2);
}

TEST(ProgressionSequence, AccompanimentSeedIsTheFirstDrawOfEachBar) {
  auto s = snapshot(fourChords());
  s.style = PianoPlayStyle::arpeggio;
  s.melody = false;
  ProgressionSequence sequence(s);
  const auto bars = run(sequence, 4);
  // A second generator follows the sequence: one value per bar goes to the planner as its seed.
  // The planner then makes its own draws from that seed, so the number of notes in a bar does not
  // affect later bars.
  PlaybackRandom expression(s.seed);
  std::optional<std::vector<int>> previous;
  for (std::size_t i = 0; i < 4; ++i) {
    // Each voicing depends on the one before, so the replay has to carry it along in the same
    // order.
    const auto voicing = VoiceLeading::voice(ChordEngine::pitchClasses(s.steps[i].name), previous);
    previous = voicing;
    const auto expected = ProgressionPlaybackPlanner::accompaniment(voicing, ChordEngine::parse(s.steps[i].name)->root,
                                                                    2, PianoPlayStyle::arpeggio, expression.next());
    EXPECT_EQ(bars[i].plans, expected) << "bar " << i;
  }
  // Equal final states show that nothing else was drawn. Matching plans alone would miss an extra
  // draw after the last bar.
  EXPECT_EQ(sequence.expression().state(), expression.state());
}

TEST(ProgressionSequence, SameSnapshotSamePerformance) {
  for (Instrument instrument : allInstruments) {
    // Twelve bars over four chords make three passes, so with an infinite solo the comparison also
    // covers melodies whose seeds are drawn on the way.
    auto s = snapshot({step("Dm7"), step("G7"), step("Cmaj7"), step("A7")});
    s.instrument = instrument;
    s.style = PianoPlayStyle::blockArpeggioTwo;
    s.difficulty = Difficulty::advanced;
    s.soloLoop = SoloLoop::infinite;
    ProgressionSequence a(s), b(s);
    const auto first = run(a, 12);
    const auto second = run(b, 12);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
      EXPECT_EQ(first[i].plans, second[i].plans);
      EXPECT_EQ(first[i].at, second[i].at);
    }
  }
}

TEST(ProgressionSequence, OwnVoicingIsCleanedAndTheNextStepIsVoiceLedFromIt) {
  // The voicing is unsorted and holds 200, which is outside MIDI. It has to reach the planner as
  // 60, 64, and that cleaned form is also the starting point for the chord of F.
  auto s = snapshot({step("C", std::vector<int>{200, 64, 60}), step("F"), step("G")});
  s.melody = false;
  ProgressionSequence sequence(s);
  const auto bars = run(sequence, 4);
  EXPECT_EQ(accompanimentNotes(bars[0]), (std::vector<int>{60, 64}));
  const auto f = VoiceLeading::voice(ChordEngine::pitchClasses("F"), std::vector<int>{60, 64});
  EXPECT_EQ(accompanimentNotes(bars[1]), f);
  const auto g = VoiceLeading::voice(ChordEngine::pitchClasses("G"), f);
  EXPECT_EQ(accompanimentNotes(bars[2]), g);
  // Four bars over three steps end on step 0 again, so the remembered voicing is the given one and
  // not that of G.
  EXPECT_EQ(sequence.previousVoicing(), std::optional<std::vector<int>>(std::vector<int>{60, 64}));
  EXPECT_EQ(accompanimentNotes(bars[3]), (std::vector<int>{60, 64}));
}

// Seven chords give voice leading room to drift. If the voicing of Em were carried into the next
// Am, the second pass could sit in another register and the loop would not repeat. Fifteen bars
// cover two passes and the start of a third.
TEST(ProgressionSequence, VoiceLeadingStartsAfreshAtEveryReturnToStepZero) {
  auto s = snapshot({step("Am"), step("D7"), step("Gmaj7"), step("Cmaj7"), step("F#m7b5"), step("B7"), step("Em")});
  s.melody = false;
  ProgressionSequence sequence(s);
  const auto bars = run(sequence, 15);
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(accompanimentNotes(bars[i]), accompanimentNotes(bars[i + 7])) << i;
    EXPECT_EQ(accompanimentNotes(bars[i]), accompanimentNotes(bars[i + 7])) << i;
  }
  EXPECT_EQ(accompanimentNotes(bars[0]), VoiceLeading::voice(ChordEngine::pitchClasses("Am"), std::nullopt));
  EXPECT_EQ(accompanimentNotes(bars[14]), accompanimentNotes(bars[0]));
}

// Both sequences start from the same settings and differ only in the accompaniment. The melody can
// match because it comes from the snapshot's seed, not from the generator that serves the chords.
TEST(ProgressionSequence, AccompanimentOffKeepsMelodyAndTimingAndDrawsNothing) {
  auto on = snapshot(fourChords());
  auto off = on;
  off.accompaniment = false;
  ProgressionSequence withChords(on), withoutChords(off);
  const auto chordsBars = run(withChords, 9);
  const auto soloBars = run(withoutChords, 9);
  EXPECT_EQ(withoutChords.expression().state(), off.seed) << "no expression seeds are drawn while it is off";
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(chordsBars[i].at, soloBars[i].at);
    // The right side is the whole bar, not one layer, so this also shows that nothing but melody
    // is left in it.
    EXPECT_EQ(chordsBars[i].layer(Layer::melody), soloBars[i].plans);
    EXPECT_TRUE(soloBars[i].layer(Layer::accompaniment).empty());
  }
  // The voicing state still follows the chords.
  EXPECT_EQ(withoutChords.previousVoicing(), withChords.previousVoicing());
  // For the ukulele too.
  off.instrument = Instrument::ukulele;
  ProgressionSequence ukulele(off);
  run(ukulele, 5);
  EXPECT_EQ(ukulele.expression().state(), off.seed);
}

// The sink hears about silent bars too, so it can follow the bar line without notes. Boundaries
// are recorded as usual.
TEST(ProgressionSequence, BothOffStillReachesTheSinkWithEmptyBars) {
  auto s = snapshot(fourChords());
  s.accompaniment = false;
  s.melody = false;
  ProgressionSequence sequence(s);
  const auto bars = run(sequence, 5);
  ASSERT_EQ(bars.size(), 5u);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    EXPECT_TRUE(bars[i].plans.empty());
    EXPECT_EQ(bars[i].at, 2.0 * static_cast<double>(i));
  }
  EXPECT_EQ(sequence.boundaries().size(), 3u); // the bars at 4, 6 and 8 s are remembered
  // 9 s lies in the bar at 8, number 4, which is step 0 again. 7 s lies in the bar at 6, number 3.
  EXPECT_EQ(sequence.barIndex(9), 0);
  EXPECT_EQ(sequence.barIndex(7), 3);
}

TEST(ProgressionSequence, MelodyPlansFollowTheAccompanimentWithBeatsInSeconds) {
  auto s = snapshot(fourChords());
  // At 90 bpm a bar lasts 2.667 s and a beat 0.667 s, so a note on beat 2 starts at 1.333 s. At 60
  // bpm beats and seconds would be equal and a missing conversion would not show.
  s.bpm = 90;
  ProgressionSequence sequence(s);
  const auto bars = run(sequence, 4);
  const auto melody = MelodyGenerator::generate(s.steps, s.key, s.difficulty, s.seed);
  const double b = 240.0 / 90;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto plans = bars[i].plans;
    const auto accompaniment = bars[i].layer(Layer::accompaniment);
    ASSERT_EQ(plans.size(), accompaniment.size() + melody[i].size());
    for (std::size_t k = 0; k < accompaniment.size(); ++k) EXPECT_EQ(plans[k].layer, Layer::accompaniment);
    for (std::size_t k = 0; k < melody[i].size(); ++k) {
      // Melody notes are appended after the whole accompaniment, not merged by onset, so a bar's
      // plans are ordered within each layer only.
      const Plan& plan = plans[accompaniment.size() + k];
      const MelodyNote& note = melody[i][k];
      // Gain is left empty for melody notes, which rely on velocity alone. The end is computed
      // from the summed beats, since adding two converted times could round differently.
      EXPECT_EQ(plan, (Plan{note.midi, note.startBeat * b / 4, (note.startBeat + note.durationBeats) * b / 4,
                            note.velocity, std::nullopt, Layer::melody}));
    }
  }
}

// A finite solo is one long melody over the repeated steps, played again once it ends: four chords
// with SoloLoop::twice give 8 melody bars, and bar 8 equals bar 0.
TEST(ProgressionSequence, SoloLoopRepeats) {
  struct Case {
    SoloLoop loop;
    std::size_t melodyBars;
    int repeatAfter;
  };
  for (const Case& c : {Case{SoloLoop::once, 4, 4}, Case{SoloLoop::twice, 8, 8}, Case{SoloLoop::fourTimes, 16, 16}}) {
    SCOPED_TRACE(toString(c.loop));
    auto s = snapshot(fourChords());
    s.soloLoop = c.loop;
    s.difficulty = Difficulty::advanced;
    ProgressionSequence sequence(s);
    // Twice the period, so that i + repeatAfter stays inside the recorded bars.
    const auto bars = run(sequence, 2 * c.repeatAfter);
    EXPECT_EQ(sequence.melodyBars().size(), c.melodyBars);
    for (int i = 0; i < c.repeatAfter; ++i)
      EXPECT_EQ(bars[static_cast<std::size_t>(i)].layer(Layer::melody),
                bars[static_cast<std::size_t>(i + c.repeatAfter)].layer(Layer::melody))
          << i;
    // With SoloLoop::once bar 4 is already the repeat of bar 0, so a difference can be asked for
    // only in longer loops.
    if (c.loop != SoloLoop::once) {
      // The passes within the loop differ: the melody runs on through the repeated steps.
      EXPECT_NE(bars[0].layer(Layer::melody), bars[4].layer(Layer::melody));
    }
    const std::vector<ProgressionStep>& steps = s.steps;
    std::vector<ProgressionStep> repeated;
    for (std::size_t pass = 0; pass < c.melodyBars / 4; ++pass)
      repeated.insert(repeated.end(), steps.begin(), steps.end());
    EXPECT_EQ(sequence.melodyBars(), MelodyGenerator::generate(repeated, s.key, s.difficulty, s.seed));
  }
}

TEST(ProgressionSequence, InfiniteSoloStartsAFreshMelodyEveryPassWithSeedsFromExpression) {
  auto s = snapshot(fourChords());
  s.soloLoop = SoloLoop::infinite;
  s.difficulty = Difficulty::advanced;
  ProgressionSequence sequence(s);
  const auto bars = run(sequence, 12);
  // Draw order: per bar the accompaniment seed; at bars 0, 4, 8 then the melody seed.
  PlaybackRandom expression(s.seed);
  std::vector<std::uint64_t> melodySeeds;
  // Bar 0 takes draws 1 and 2, bars 1 to 3 take draws 3 to 5, and bar 4 takes draw 6 for its chord
  // and draw 7 for the new melody. Fetching the melody seed first would exchange the two and
  // change both parts.
  for (int bar = 0; bar < 12; ++bar) {
    expression.next();
    if (bar % 4 == 0) melodySeeds.push_back(expression.next());
  }
  EXPECT_EQ(sequence.expression().state(), expression.state());
  for (std::size_t pass = 0; pass < 3; ++pass) {
    const auto melody = MelodyGenerator::generate(s.steps, s.key, s.difficulty, melodySeeds[pass]);
    for (std::size_t i = 0; i < 4; ++i) {
      const auto plans = bars[pass * 4 + i].layer(Layer::melody);
      ASSERT_EQ(plans.size(), melody[i].size()) << pass << " " << i;
      for (std::size_t k = 0; k < plans.size(); ++k) EXPECT_EQ(plans[k].midi, melody[i][k].midi);
    }
  }
  EXPECT_NE(bars[0].layer(Layer::melody), bars[4].layer(Layer::melody));
}

TEST(ProgressionSequence, InfiniteSoloWithAccompanimentOffDrawsOnlyMelodySeeds) {
  auto s = snapshot(fourChords());
  s.soloLoop = SoloLoop::infinite;
  s.accompaniment = false;
  ProgressionSequence sequence(s);
  run(sequence, 9);
  PlaybackRandom expression(s.seed);
  // Nine bars over four steps start a pass at bars 0, 4 and 8, which makes three draws. The bars
  // between draw nothing.
  for (int i = 0; i < 3; ++i) expression.next();
  EXPECT_EQ(sequence.expression().state(), expression.state());
}

// Walks one sequence through several replacements. Bars already sent stay as they are, and each
// change is seen at the next bar prepared, so every replacement is followed by exactly the bars
// needed to show it.
TEST(ProgressionSequence, ReplacingTheSnapshot) {
  auto s = snapshot(fourChords());
  ProgressionSequence sequence(s);
  RecordingSink sink;
  sequence.prepare(0, sink); // bar 0
  const auto melodyBefore = sequence.melodyBars();

  // Only the style changes: the accompaniment changes from the next bar, the melody does not.
  auto styled = s;
  styled.style = PianoPlayStyle::leftHand;
  sequence.replaceSnapshot(styled);
  sequence.prepare(2, sink); // bar 1
  EXPECT_EQ(sequence.melodyBars(), melodyBefore);
  // The remembered configuration is still the first snapshot, because it is stored when a melody
  // is generated and not when a snapshot is replaced.
  EXPECT_EQ(sequence.melodyConfiguration(), std::optional<ProgressionPlaybackSnapshot>(s));
  EXPECT_EQ(sink.bars[1].layer(Layer::accompaniment).front().velocity, 80);
  EXPECT_EQ(sink.bars[0].layer(Layer::accompaniment).front().velocity, 89);

  // The tempo changes the length of later bars only.
  auto faster = styled;
  faster.bpm = 160;
  sequence.replaceSnapshot(faster);
  // The start at 4 s was fixed when bar 1 was prepared at the old tempo. The new length, 240 / 160
  // = 1.5 s, first shows in the start of bar 3.
  sequence.prepare(4, sink);   // bar 2 at 4 s, 1.5 s long
  sequence.prepare(5.5, sink); // bar 3 at 5.5 s
  EXPECT_EQ(sink.bars[2].at, 4);
  EXPECT_EQ(sink.bars[3].at, 5.5);
  EXPECT_EQ(sequence.melodyBars(), melodyBefore);

  // The difficulty regenerates the melody at the next bar.
  auto harder = faster;
  harder.difficulty = Difficulty::beginner;
  sequence.replaceSnapshot(harder);
  sequence.prepare(7, sink); // bar 4
  // The seed is unchanged, so the new melody equals one generated from scratch for the beginner
  // level.
  EXPECT_EQ(sequence.melodyBars(), MelodyGenerator::generate(s.steps, s.key, Difficulty::beginner, s.seed));
  EXPECT_EQ(sink.bars[4].layer(Layer::melody).size(), 2u);

  // A shorter progression continues at barNumber mod its new length.
  auto shorter = harder;
  shorter.steps = {step("Dm"), step("G7"), step("C")};
  sequence.replaceSnapshot(shorter);
  sequence.prepare(8.5, sink); // bar 5 -> step 5 mod 3 = 2
  EXPECT_EQ(sequence.barIndex(8.5), 2);
  // Bar 4 was prepared while there were four steps and keeps the index stored then, 0. Computing
  // it again with three steps would give 4 mod 3 = 1.
  EXPECT_EQ(sequence.barIndex(8), 0);
  EXPECT_EQ(sequence.melodyBars().size(), 3u);
  EXPECT_EQ(sink.bars.size(), 6u);
}

// The melody depends on steps, key, difficulty, solo loop and seed. Changes to anything else must
// leave it alone, or turning the tempo would replace the tune in mid-play.
TEST(ProgressionSequence, MelodyRegenerationTriggers) {
  struct Case {
    const char* what;
    void (*change)(ProgressionPlaybackSnapshot&);
    bool regenerates;
  };
  const Case cases[] = {
      {"tempo", [](ProgressionPlaybackSnapshot& s) { s.bpm = 90; }, false},
      {"style", [](ProgressionPlaybackSnapshot& s) { s.style = PianoPlayStyle::bass; }, false},
      {"instrument", [](ProgressionPlaybackSnapshot& s) { s.instrument = Instrument::ukulele; }, false},
      {"ukulele style", [](ProgressionPlaybackSnapshot& s) { s.ukuleleStyle = UkuleleStyle::strum; }, false},
      {"accompaniment", [](ProgressionPlaybackSnapshot& s) { s.accompaniment = false; }, false},
      {"tonic", [](ProgressionPlaybackSnapshot& s) { s.key.tonic = "G"; }, true},
      {"mode", [](ProgressionPlaybackSnapshot& s) { s.key.mode = KeyMode::minor; }, true},
      {"lock", [](ProgressionPlaybackSnapshot& s) { s.key.locked = true; }, true},
      {"difficulty", [](ProgressionPlaybackSnapshot& s) { s.difficulty = Difficulty::advanced; }, true},
      {"solo loop", [](ProgressionPlaybackSnapshot& s) { s.soloLoop = SoloLoop::twice; }, true},
      {"seed", [](ProgressionPlaybackSnapshot& s) { s.seed += 1; }, true},
      {"steps", [](ProgressionPlaybackSnapshot& s) { s.steps[1].name = "A7"; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = snapshot(fourChords());
    ProgressionSequence sequence(s);
    RecordingSink sink;
    sequence.prepare(0, sink);
    auto changed = s;
    c.change(changed);
    sequence.replaceSnapshot(changed);
    sequence.prepare(2, sink);
    ASSERT_TRUE(sequence.melodyConfiguration().has_value());
    // The stored configuration equals the changed snapshot only if a melody was generated from it,
    // so this one comparison serves both kinds of row.
    EXPECT_EQ(*sequence.melodyConfiguration() == changed, c.regenerates);
    // The expression state is untouched by a regeneration (only infinite solos draw their seeds).
    PlaybackRandom expression(s.seed);
    expression.next();
    // Bar 0 was prepared with accompaniment and drew once. Bar 1 draws only if the change left the
    // accompaniment on.
    if (changed.accompaniment) expression.next();
    EXPECT_EQ(sequence.expression().state(), expression.state());
  }
}

// A bar costs one draw whether or not its chord can be read. Mistyping one chord therefore
// silences that bar but leaves the variation of later bars as it was.
TEST(ProgressionSequence, UkuleleDrawsAnExpressionSeedEvenForAnUnreadableChord) {
  auto s = snapshot({step("C"), step("Hxyz"), step("G")});
  s.instrument = Instrument::ukulele;
  s.ukuleleStyle = UkuleleStyle::strum;
  s.melody = false;
  ProgressionSequence sequence(s);
  const auto bars = run(sequence, 3);
  PlaybackRandom expression(s.seed);
  const auto first = ProgressionPlaybackPlanner::ukulele(Ukulele::fingeringMIDIs("C"), 2, UkuleleStyle::strum,
                                                         expression.next(), 0.72);
  EXPECT_EQ(bars[0].plans, first);
  expression.next(); // the unreadable chord's seed
  EXPECT_TRUE(bars[1].plans.empty());
  // This matches only if the middle bar used up its seed. Otherwise G would be played with the
  // second draw.
  const auto third = ProgressionPlaybackPlanner::ukulele(Ukulele::fingeringMIDIs("G"), 2, UkuleleStyle::strum,
                                                         expression.next(), 0.72);
  EXPECT_EQ(bars[2].plans, third);
  EXPECT_FALSE(sequence.previousVoicing().has_value()) << "the ukulele leaves the voicing state alone";
}

TEST(ProgressionSequence, PianoDrawsAnExpressionSeedEvenForAnUnreadableChord) {
  auto s = snapshot({step("C"), step("Hxyz"), step("G")});
  s.melody = false;
  ProgressionSequence sequence(s);
  const auto bars = run(sequence, 3);
  EXPECT_TRUE(bars[1].plans.empty());
  PlaybackRandom expression(s.seed);
  // One draw for each of the three bars, the silent one included.
  for (int i = 0; i < 3; ++i) expression.next();
  EXPECT_EQ(sequence.expression().state(), expression.state());
}

} // namespace zemtrio
