#include "loops/PhraseKeeping.h"

#include "loops/LoopLimits.h"
#include "loops/LoopTrimmer.h"
#include "loops/PhraseFinder.h"
#include "loops/RecordedTake.h"
#include "loops/TempoEstimator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zemtrio {

namespace PhraseKeeping {

namespace {

// The messages at positions [first, last) of the history, timed from `origin` (host seconds).
std::vector<TimedMIDIEvent> eventsBetween(const KeyboardHistory& history, std::size_t first, std::size_t last,
                                          double origin) {
  std::vector<TimedMIDIEvent> events;
  events.reserve(last - first);
  for (std::size_t position = first; position < last; ++position) {
    const PlayedMessage& message = history[position];
    events.push_back({Uuid::random(), message.seconds - origin, message.status, message.data1, message.data2});
  }
  return events;
}

// The phrase as the looper would have recorded it: from its first note to the last release, or to the end while
// something is held.
SavedLoop asTaken(std::vector<TimedMIDIEvent> events, const PhraseSpan& span, double bpm, MusicalMeter meter,
                  std::string name) {
  const double stop = std::max(span.end - span.start, LoopLimits::shortestLoopSeconds);
  const double duration = LoopTrimmer::trailingSilenceTrimmedDuration(events, stop, span.held);
  events = RecordedTake::closedAt(std::move(events), duration);
  LoopAnalysis analysis = RecordedTake::chords(events, duration, bpm);
  return RecordedTake::loop(Uuid::random(), Uuid::random(), std::move(name), bpm, meter, duration, std::move(events),
                            std::move(analysis));
}

double barSeconds(const TempoEstimate& tempo) { return quarterNotesPerBar(tempo.meter) * 60 / tempo.bpm; }

// The bars from the loop's start to the phrase's end `seconds` later: the last counts when more than lastBarShare of
// it was played.
std::size_t barsPlayed(double seconds, double bar) {
  return static_cast<std::size_t>(std::max(std::ceil(seconds / bar - lastBarShare), 1.0));
}

// The name of the chord heard longest in each bar; empty for a bar without one.
std::vector<std::string> barChords(const std::vector<AnalyzedChordSegment>& segments, std::size_t bars, double bar) {
  std::vector<std::string> names(bars);
  std::vector<double> longest(bars, 0);
  for (const AnalyzedChordSegment& segment : segments) {
    const auto firstBar = static_cast<std::size_t>(std::max(std::floor(segment.start / bar), 0.0));
    for (std::size_t index = firstBar; index < bars && bar * static_cast<double>(index) < segment.end; ++index) {
      const double heard = std::min(segment.end, bar * static_cast<double>(index + 1)) -
                           std::max(segment.start, bar * static_cast<double>(index));
      if (heard <= longest[index]) continue;
      longest[index] = heard;
      names[index] = segment.name;
    }
  }
  return names;
}

// The bars of the whole turns of the shortest cycle the chords went round at least twice; all of them when they
// went round no cycle.
std::size_t wholeTurns(const std::vector<std::string>& chords) {
  const std::size_t bars = chords.size();
  for (std::size_t cycle = 1; cycle <= bars / 2; ++cycle)
    if (std::equal(chords.begin() + static_cast<std::ptrdiff_t>(cycle), chords.end(), chords.begin()))
      return cycle * (bars / cycle);
  return bars;
}

// The phrase from its first downbeat, whole bars long. The loop's bar lines lie a little ahead of the played ones, so
// that notes played early belong to the bar they were meant for: a downbeat's to the start, the next turn's not to
// the end. What was played ahead of the first downbeat is left out.
SavedLoop onBars(const PhraseSpan& span, std::vector<TimedMIDIEvent> events, const TempoEstimate& tempo,
                 std::string name) {
  const double start = tempo.firstDownbeat - TempoEstimator::timing;
  std::erase_if(events, [&](const TimedMIDIEvent& event) { return event.time < start; });
  for (TimedMIDIEvent& event : events) event.time -= start;

  const double bar = barSeconds(tempo);
  const std::size_t played = barsPlayed(span.end - span.start - start, bar);
  // The chords of all the bars played tell how many to keep; they are the loop's own when it keeps them all (notes
  // still held sound to the end either way, and later ones in no bar).
  LoopAnalysis analysis = RecordedTake::chords(events, bar * static_cast<double>(played), tempo.bpm);
  const std::size_t bars = wholeTurns(barChords(analysis.chordSegments, played, bar));
  const double duration = bar * static_cast<double>(bars);
  events = RecordedTake::closedAt(std::move(events), duration);
  if (bars != played) analysis = RecordedTake::chords(events, duration, tempo.bpm);
  return RecordedTake::loop(Uuid::random(), Uuid::random(), std::move(name), tempo.bpm, tempo.meter, duration,
                            std::move(events), std::move(analysis));
}

} // namespace

std::optional<KeptPhrase> keep(const KeyboardHistory& history, double now, PhraseChoice choice, double looperBpm,
                               MusicalMeter looperMeter, std::string name) {
  const std::optional<PhraseSpan> span = PhraseFinder::find(history, now, choice);
  if (!span) return std::nullopt;
  std::vector<TimedMIDIEvent> events = eventsBetween(history, span->first, span->last, span->start);
  const std::optional<TempoEstimate> tempo = TempoEstimator::estimate(events);
  if (!tempo) return KeptPhrase{asTaken(std::move(events), *span, looperBpm, looperMeter, std::move(name)), false};
  return KeptPhrase{onBars(*span, std::move(events), *tempo, std::move(name)), true};
}

} // namespace PhraseKeeping

} // namespace zemtrio
