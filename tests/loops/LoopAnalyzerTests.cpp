/*
 * Checks how recorded MIDI events become a key and a list of named chord segments. The analyzer
 * merges the unmuted layers, pairs note-ons with note-offs, and names the chord in slices of half
 * a beat, joining neighbouring slices with the same name. The tests fix the slice length, the
 * overlap tolerance, the handling of held notes and the effect of a key hint. A plain second
 * implementation in this code then serves as the yardstick for random loops.
 */
#include "loops/LoopAnalyzer.h"

#include "LoopTestSupport.h"
#include "theory/ChordEngine.h"
#include "theory/KeyEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <random>

namespace zemtrio {

using namespace LoopTestSupport;

namespace {

// Intervals of 4 and 7 semitones over the root make a major triad, so 60 gives C, E and G.
std::vector<TimedMIDIEvent> triad(int root, double start, double end) {
  std::vector<TimedMIDIEvent> events;
  for (int interval : {0, 4, 7}) addNote(events, root + interval, start, end);
  return events;
}

std::vector<TimedMIDIEvent> joined(std::vector<TimedMIDIEvent> a, const std::vector<TimedMIDIEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A chord segment without its id, which differs from segment to segment, so expected lists can be
// written out by hand.
struct Segment {
  std::string name;
  double start;
  double end;
  std::optional<std::string> roman;

  bool operator==(const Segment&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Segment& s) {
  return out << s.name << " " << s.start << "-" << s.end << " " << s.roman.value_or("-");
}

std::vector<Segment> segmentsOf(const LoopAnalysis& analysis) {
  std::vector<Segment> result;
  for (const auto& s : analysis.chordSegments) result.push_back({s.name, s.start, s.end, s.roman});
  return result;
}

// The analysis computed literally slice by slice, to hold the analyzer's shortcut against.
std::vector<Segment> sliceBySlice(const std::vector<TimedMIDIEvent>& events, double d, double bpm) {
  struct Interval {
    int midi;
    double start, end;
  };
  std::vector<TimedMIDIEvent> sorted = events;
  // A stable sort keeps simultaneous events in the order they were given, which decides whether a
  // note-off closes a note-on at the same time.
  std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.time < b.time; });
  std::map<int, std::deque<double>> open;
  std::vector<Interval> intervals;
  for (const auto& e : sorted) {
    // Channel and key form one number, so the same key on two channels is paired separately. Key
    // 60 on the second channel gives 1 * 256 + 60 = 316, and 316 % 256 gives the key back.
    const int id = (e.status & 0x0F) * 256 + e.data1;
    if (e.kind() == MIDIMessageKind::noteOn) open[id].push_back(e.time);
    if (e.kind() == MIDIMessageKind::noteOff && !open[id].empty()) {
      // The oldest open note-on of the key is closed first. A note lasts at least a millisecond,
      // even when both events share one time.
      intervals.push_back({e.data1, open[id].front(), std::max(e.time, open[id].front() + 0.001)});
      open[id].pop_front();
    }
  }
  for (auto& [id, starts] : open)
    for (double s : starts) intervals.push_back({id % 256, s, d});
  // Half a beat, with the tempo raised to at least 20 and the slice to at least 0.1 seconds: 120
  // gives 0.25, 10 gives 1.5 and 1000 gives 0.1.
  const double s = std::max(60 / std::max(bpm, 20.0) * 0.5, 0.1);
  const auto n = static_cast<int>(std::max(std::ceil(d / s), 1.0));
  std::vector<Segment> segments;
  for (int i = 0; i < n; ++i) {
    // The last slice is cut at the loop end: with d = 0.6 and s = 0.25 there are three slices, the
    // third from 0.5 to 0.6.
    const double a = s * i, b = std::min(s * (i + 1), d);
    std::vector<int> midis;
    for (const auto& iv : intervals)
      if (iv.start < b - 0.001 && iv.end > a + 0.001) midis.push_back(iv.midi);
    auto chord = ChordEngine::detect(midis, "C", false);
    // A slice without a chord adds nothing, which leaves a gap. The next chord then starts too far
    // from the last end to be joined to it, even under the same name.
    if (!chord) continue;
    if (!segments.empty() && segments.back().name == chord->name && std::abs(segments.back().end - a) <= 0.002)
      segments.back().end = b;
    else
      segments.push_back({chord->name, a, b, std::nullopt});
  }
  return segments;
}

} // namespace

TEST(LoopAnalyzer, TwoChordsAtTheirBoundary) {
  const auto events = joined(triad(60, 0, 1.0), triad(67, 1.0, 2.0));
  const LoopAnalysis analysis = LoopAnalyzer::analyze({layer(events)}, 2.0, 120, std::nullopt);
  const KeyState expectedKey = KeyEngine::bestKey({"C", "G"});
  EXPECT_EQ(analysis.key, expectedKey);
  // Pins the key to a literal as well, so the test does not rest on KeyEngine agreeing with
  // itself.
  EXPECT_EQ(expectedKey, (KeyState{"C", KeyMode::major, false}));
  EXPECT_EQ(segmentsOf(analysis), (std::vector<Segment>{{"C", 0, 1.0, "I"}, {"G", 1.0, 2.0, "V"}}));
  EXPECT_NE(analysis.chordSegments[0].id, analysis.chordSegments[1].id);
}

TEST(LoopAnalyzer, SliceLengthFollowsTheTempo) {
  struct Case {
    double bpm;
    double expectedEnd; // a chord from 0 to 0.3 fills whole slices
  };
  // At 120 a slice is 0.25 long, so 0.3 reaches into the second one and the chord ends at 0.5. At
  // 300 and above a slice is 0.1 and three of them fit exactly. Tempos below 20, zero and negative
  // ones included, count as 20.
  const Case cases[] = {{120, 0.5}, {300, 0.3}, {1000, 0.3}, {60, 0.5}, {40, 0.75}, {10, 1.5}, {0, 1.5}, {-5, 1.5}};
  for (const Case& c : cases) {
    const LoopAnalysis analysis = LoopAnalyzer::analyze({layer(triad(60, 0, 0.3))}, 4.0, c.bpm, std::nullopt);
    ASSERT_EQ(analysis.chordSegments.size(), 1u) << c.bpm;
    EXPECT_DOUBLE_EQ(analysis.chordSegments[0].end, c.expectedEnd) << c.bpm;
  }
}

TEST(LoopAnalyzer, ANoteMustOverlapASliceByMoreThanAMillisecond) {
  // At 120 a slice boundary lies at 0.5: C and E sound throughout, G stops near it, A starts 0.0005 before it.
  struct Case {
    double release;
    std::vector<Segment> expected;
  };
  // G must sound beyond 0.501 to count in the slice from 0.5. A release at 0.5005 misses that,
  // while 0.502 adds G to A, C and E and makes Am7 for one slice. A starts after 0.499, so it
  // never counts in the slice before.
  const Case cases[] = {
      {0.5, {{"C", 0, 0.5, "I"}, {"Am", 0.5, 1.0, "vi"}}},
      {0.5005, {{"C", 0, 0.5, "I"}, {"Am", 0.5, 1.0, "vi"}}},
      {0.502, {{"C", 0, 0.5, "I"}, {"Am7", 0.5, 0.75, "vi"}, {"Am", 0.75, 1.0, "vi"}}},
  };
  for (const Case& c : cases) {
    std::vector<TimedMIDIEvent> events;
    addNote(events, 60, 0, 1.0);
    addNote(events, 64, 0, 1.0);
    addNote(events, 67, 0, c.release);
    addNote(events, 57, 0.4995, 1.0);
    EXPECT_EQ(segmentsOf(LoopAnalyzer::analyze({layer(events)}, 1.0, 120, KeyState{})), c.expected) << c.release;
  }
}

TEST(LoopAnalyzer, HeldNotesSoundToTheLoopEnd) {
  const std::vector<TimedMIDIEvent> events = {noteOn(0.5, 60), noteOn(0.5, 64), noteOn(0.5, 67)};
  EXPECT_EQ(segmentsOf(LoopAnalyzer::analyze({layer(events)}, 3.0, 120, std::nullopt)),
            (std::vector<Segment>{{"C", 0.5, 3.0, "I"}}));
}

TEST(LoopAnalyzer, SilenceSplitsTheSameChord) {
  // The slice from 0.5 to 0.75 is silent, so the two C chords stay apart.
  const auto events = joined(triad(60, 0, 0.5), triad(60, 0.75, 1.5));
  const auto segments = segmentsOf(LoopAnalyzer::analyze({layer(events)}, 1.5, 120, std::nullopt));
  EXPECT_EQ(segments, (std::vector<Segment>{{"C", 0, 0.5, "I"}, {"C", 0.75, 1.5, "I"}}));
}

TEST(LoopAnalyzer, MutedLayersAndThinTexturesGiveNothingEvenWithAHint) {
  const KeyState hint{"D", KeyMode::minor, true};
  // Three keys but only two different notes, C and E, because 72 is the C an octave above 60.
  const std::vector<TimedMIDIEvent> dyad = {noteOn(0, 60), noteOn(0, 64), noteOn(0, 72)};
  // Comparing with an empty analysis also shows that the hint is not handed back as the key when
  // there are no chords.
  EXPECT_EQ(LoopAnalyzer::analyze({layer(triad(60, 0, 1), true)}, 1, 120, hint), LoopAnalysis{});
  EXPECT_EQ(LoopAnalyzer::analyze({layer(dyad)}, 1, 120, hint), LoopAnalysis{});
  EXPECT_EQ(LoopAnalyzer::analyze({}, 1, 120, hint), LoopAnalysis{});
  const std::vector<TimedMIDIEvent> noise = {event(0, 0xB0, 64, 127), noteOff(0.2, 60), event(0.3, 0xE0, 0, 64)};
  EXPECT_EQ(LoopAnalyzer::analyze({layer(noise)}, 1, 120, hint), LoopAnalysis{});
}

TEST(LoopAnalyzer, AHintIsKeptAndSpellsTheChords) {
  const KeyState hint{"Eb", KeyMode::major, true};
  // Key 70 can be spelled A# or Bb. The hint of Eb major picks Bb, which is its fifth degree.
  const LoopAnalysis analysis = LoopAnalyzer::analyze({layer(triad(70, 0, 1))}, 1, 120, hint);
  EXPECT_EQ(analysis.key, hint);
  EXPECT_EQ(segmentsOf(analysis), (std::vector<Segment>{{"Bb", 0, 1, "V"}}));
}

TEST(LoopAnalyzer, ChromaticChordsHaveNoNumeral) {
  // The second triad is F#, A# and C#, none of which belongs to C major.
  const auto events = joined(triad(60, 0, 1), triad(66, 1, 1.5));
  const auto segments = segmentsOf(LoopAnalyzer::analyze({layer(events)}, 1.5, 120, KeyState{}));
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[1].name, "F#");
  EXPECT_EQ(segments[1].roman, std::nullopt);
}

TEST(LoopAnalyzer, LayersAreMergedInTimeOrder) {
  // The same key on the same channel, split across layers: the base's note-off closes the overdub's note-on.
  const LoopLayer base = layer({noteOn(0, 64), noteOn(0, 67), noteOff(1, 64), noteOff(1, 67), noteOff(0.5, 60)});
  // Once the C is closed at 0.5 only E and G sound, which make no chord, so the segment ends
  // there.
  const LoopLayer overdub = layer({noteOn(0, 60)}, false, "Overdub 1");
  EXPECT_EQ(segmentsOf(LoopAnalyzer::analyze({base, overdub}, 1, 120, std::nullopt)),
            (std::vector<Segment>{{"C", 0, 0.5, "I"}}));
}

TEST(LoopAnalyzer, VeryLongLoopsNeitherHangNorLoseTheirChords) {
  const std::vector<TimedMIDIEvent> held = {noteOn(0, 60), noteOn(0, 64), noteOn(0, 67)};
  // At 0.25 seconds a slice this loop has four billion slices, so the analyzer cannot visit each
  // one. A length of 1e300 gives an empty analysis instead.
  EXPECT_EQ(segmentsOf(LoopAnalyzer::analyze({layer(held)}, 1e9, 120, std::nullopt)),
            (std::vector<Segment>{{"C", 0, 1e9, "I"}}));
  EXPECT_EQ(LoopAnalyzer::analyze({layer(held)}, 1e300, 120, std::nullopt), LoopAnalysis{});
}

// The durations run from 0.5 to 4.5 seconds while notes may start as late as 2.0, so some lie
// beyond the loop end. Tempos from 15 to 320 reach both limits of the slice length.
TEST(LoopAnalyzer, AgreesWithSliceBySliceOnRandomLoops) {
  std::mt19937 random(7);
  const int pool[] = {48, 52, 55, 57, 59, 60, 62, 64, 65, 67, 69, 71};
  for (int trial = 0; trial < 200; ++trial) {
    const double duration = 0.5 + std::uniform_int_distribution<>(0, 8000)(random) * 0.0005;
    const double bpm = std::uniform_int_distribution<>(15, 320)(random);
    std::vector<TimedMIDIEvent> events;
    const int notes = std::uniform_int_distribution<>(0, 30)(random);
    for (int i = 0; i < notes; ++i) {
      const int note = pool[std::uniform_int_distribution<>(0, 11)(random)];
      // Times on a half-millisecond grid land on slice edges and their tolerances often.
      const double start = std::uniform_int_distribution<>(0, 4000)(random) * 0.0005;
      const double length = std::uniform_int_distribution<>(0, 3000)(random) * 0.0005;
      events.push_back(noteOn(start, note));
      // About one note in eight gets no end event and is held. The others end with a note-off or
      // with a note-on of velocity 0, which means the same in MIDI.
      if (random() % 8 != 0) events.push_back(event(start + length, random() % 2 ? 0x80 : 0x90, note, 0));
    }
    const auto expected = sliceBySlice(events, duration, bpm);
    auto actual = segmentsOf(LoopAnalyzer::analyze({layer(events)}, duration, bpm, KeyState{}));
    // The slice-by-slice version computes no numerals, so they are cleared before comparing.
    for (auto& segment : actual) segment.roman.reset();
    ASSERT_EQ(actual, expected) << "trial " << trial;
  }
}

} // namespace zemtrio
