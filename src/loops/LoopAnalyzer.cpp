#include "loops/LoopAnalyzer.h"

#include "loops/NotePairing.h"
#include "theory/ChordEngine.h"
#include "theory/KeyEngine.h"
#include "theory/SuggestionEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace zemtrio {

namespace LoopAnalyzer {

namespace {

constexpr double slowestTempo = 20;
constexpr double shortestSlice = 0.1;
// A note must overlap a slice by more than this at either edge to sound in it.
constexpr double edgeOverlap = 0.001;
constexpr double shortestNote = 0.001;
constexpr double joinTolerance = 0.002;
// Key numbers are data bytes of events: 0-255 in the stored form.
constexpr std::size_t keyCount = 256;
// Slice indices stay exact in a double below this.
constexpr double mostSlices = 9007199254740992.0;

struct NoteInterval {
  int midi = 0;
  double start = 0;
  double end = 0;
};

// A chord found over consecutive slices, before it gets its identity and numeral.
struct Span {
  std::string name;
  double start = 0;
  double end = 0;
};

std::vector<TimedMIDIEvent> audibleEventsByTime(const std::vector<LoopLayer>& layers) {
  std::vector<TimedMIDIEvent> events;
  for (const LoopLayer& layer : layers)
    if (!layer.muted) events.insert(events.end(), layer.events.begin(), layer.events.end());
  std::stable_sort(events.begin(), events.end(),
                   [](const TimedMIDIEvent& a, const TimedMIDIEvent& b) { return a.time < b.time; });
  return events;
}

// Notes still held at the end sound to it.
std::vector<NoteInterval> noteIntervals(const std::vector<TimedMIDIEvent>& events, double duration) {
  std::vector<NoteInterval> intervals;
  for (const NotePair& pair : NotePairing::pairs(events)) {
    const TimedMIDIEvent& on = events[pair.on];
    const double end = pair.off ? std::max(events[*pair.off].time, on.time + shortestNote) : duration;
    intervals.push_back({on.data1, on.time, end});
  }
  return intervals;
}

// Slice i covers [length * i, min(length * (i + 1), duration)).
struct Slicing {
  double length = 0;
  double duration = 0;
  std::int64_t count = 0;

  double start(std::int64_t i) const { return length * static_cast<double>(i); }
  double end(std::int64_t i) const { return std::min(length * static_cast<double>(i + 1), duration); }

  // The first slice index for which a condition that stays true once true holds; count when none does.
  template <typename Condition> std::int64_t firstWhere(Condition holds) const {
    std::int64_t low = 0;
    std::int64_t high = count;
    while (low < high) {
      const std::int64_t middle = low + (high - low) / 2;
      if (holds(middle))
        high = middle;
      else
        low = middle + 1;
    }
    return low;
  }
};

// A note starts or stops sounding at a slice.
struct Boundary {
  std::int64_t slice = 0;
  std::size_t note = 0;

  bool operator<(const Boundary& other) const { return slice < other.slice; }
};

void addChord(std::vector<Span>& spans, const std::string& name, double start, double end) {
  if (!spans.empty() && spans.back().name == name && std::abs(spans.back().end - start) <= joinTolerance)
    spans.back().end = end;
  else
    spans.push_back({name, start, end});
}

// The set of sounding notes changes only where some note starts or stops sounding, so each run of slices
// between two such points is identified once; the runs give the same segments as slice by slice would. The
// chord depends only on which keys sound, so a count per key is all the state: each run costs a pass over the
// keys, not over the notes that sound, and the whole analysis stays linear in the number of notes.
std::vector<Span> chordSpans(const std::vector<NoteInterval>& intervals, const Slicing& slicing,
                             const std::string& spellingTonic) {
  std::vector<Boundary> starts;
  std::vector<Boundary> stops;
  std::vector<std::int64_t> changes = {0, slicing.count};
  for (std::size_t k = 0; k < intervals.size(); ++k) {
    const NoteInterval& note = intervals[k];
    const std::int64_t from =
        slicing.firstWhere([&](std::int64_t i) { return note.start < slicing.end(i) - edgeOverlap; });
    const std::int64_t to =
        slicing.firstWhere([&](std::int64_t i) { return !(note.end > slicing.start(i) + edgeOverlap); });
    if (from >= to) continue;
    starts.push_back({from, k});
    stops.push_back({to, k});
    changes.push_back(from);
    changes.push_back(to);
  }
  std::sort(starts.begin(), starts.end());
  std::sort(stops.begin(), stops.end());
  std::sort(changes.begin(), changes.end());
  changes.erase(std::unique(changes.begin(), changes.end()), changes.end());

  std::vector<Span> spans;
  std::array<std::size_t, keyCount> soundingPerKey{};
  std::vector<int> midis;
  auto nextStart = starts.begin();
  auto nextStop = stops.begin();
  for (std::size_t c = 0; c + 1 < changes.size(); ++c) {
    const std::int64_t from = changes[c];
    for (; nextStop != stops.end() && nextStop->slice <= from; ++nextStop)
      --soundingPerKey[static_cast<std::size_t>(intervals[nextStop->note].midi)];
    for (; nextStart != starts.end() && nextStart->slice <= from; ++nextStart)
      ++soundingPerKey[static_cast<std::size_t>(intervals[nextStart->note].midi)];
    midis.clear();
    for (std::size_t key = 0; key < keyCount; ++key)
      if (soundingPerKey[key] > 0) midis.push_back(static_cast<int>(key));
    if (auto chord = ChordEngine::detect(midis, spellingTonic, false))
      addChord(spans, chord->name, slicing.start(from), slicing.end(changes[c + 1] - 1));
  }
  return spans;
}

std::vector<std::string> namesOf(const std::vector<Span>& spans) {
  std::vector<std::string> names;
  for (const Span& span : spans) names.push_back(span.name);
  return names;
}

} // namespace

LoopAnalysis analyze(const std::vector<LoopLayer>& layers, double duration, double bpm,
                     const std::optional<KeyState>& keyHint) {
  const std::vector<NoteInterval> intervals = noteIntervals(audibleEventsByTime(layers), duration);
  if (intervals.empty()) return {};

  const double tempo = bpm >= slowestTempo ? bpm : slowestTempo;
  Slicing slicing;
  slicing.length = std::max(60 / tempo * 0.5, shortestSlice);
  slicing.duration = duration;
  const double sliceCount = std::max(std::ceil(duration / slicing.length), 1.0);
  if (!(sliceCount < mostSlices)) return {};
  slicing.count = static_cast<std::int64_t>(sliceCount);

  const std::string spellingTonic = keyHint ? keyHint->tonic : "C";
  const std::vector<Span> spans = chordSpans(intervals, slicing, spellingTonic);
  if (spans.empty()) return {};

  LoopAnalysis analysis;
  analysis.key = keyHint ? *keyHint : KeyEngine::bestKey(namesOf(spans));
  for (const Span& span : spans)
    analysis.chordSegments.push_back(
        {Uuid::random(), span.start, span.end, span.name, SuggestionEngine::romanNumeral(span.name, *analysis.key)});
  return analysis;
}

} // namespace LoopAnalyzer

} // namespace zemtrio
