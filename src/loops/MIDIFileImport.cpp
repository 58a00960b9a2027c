/*
 * Turns the reader's tracks into loop layers and builds a complete loop from them. Tempo and
 * length are checked first, then tracks without a note-on are dropped, and the chords and key are
 * analysed from the layers that remain.
 */
#include "loops/MIDIFileImport.h"

#include "loops/LoopAnalyzer.h"
#include "loops/LoopLimits.h"
#include "midi/MIDIFileReader.h"

#include <algorithm>
#include <utility>

namespace zemtrio {

namespace MIDIFileImport {

namespace {

bool playsNotes(const LoopLayer& layer) {
  return std::any_of(layer.events.begin(), layer.events.end(),
                     [](const TimedMIDIEvent& event) { return event.kind() == MIDIMessageKind::noteOn; });
}

// An absent signature equals neither value, so it falls through to 4/4, as does any other one,
// such as 5/4.
MusicalMeter meterOf(const std::optional<TimeSignature>& signature) {
  if (signature == TimeSignature{3, 4}) return MusicalMeter::threeFour;
  if (signature == TimeSignature{6, 8}) return MusicalMeter::sixEight;
  return MusicalMeter::fourFour;
}

LoopLayer layerOf(const MIDIFileTrack& track) {
  LoopLayer layer;
  layer.id = Uuid::random();
  layer.name = track.name;
  layer.events.reserve(track.events.size());
  for (const MIDIFileEvent& event : track.events)
    layer.events.push_back({Uuid::random(), event.time, event.status, event.data1, event.data2});
  return layer;
}

} // namespace

MIDIFileContents read(std::span<const std::uint8_t> bytes) {
  return MIDIFileReader::read(bytes, LoopLimits::mostEvents);
}

std::vector<LoopLayer> layers(const MIDIFileContents& contents) {
  std::vector<LoopLayer> result;
  result.reserve(contents.tracks.size());
  for (const MIDIFileTrack& track : contents.tracks) result.push_back(layerOf(track));
  if (!result.empty()) result.front().isBase = true;
  return result;
}

SavedLoop loop(const MIDIFileContents& contents, const std::string& name, double bpm) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too; the
  // duration check below works the same way.
  if (!(bpm > 0 && bpm <= LoopLimits::fastestTempo))
    throw ImportError("the tempo must be above 0 and at most 1000 bpm");
  if (!(contents.duration <= LoopLimits::longestLoopSeconds)) throw ImportError("the file lasts longer than 24 hours");
  SavedLoop loop;
  loop.id = Uuid::random();
  loop.name = name;
  loop.createdAt = loop.updatedAt = Date::now();
  loop.bpm = bpm;
  loop.meter = meterOf(contents.timeSignature);
  loop.duration = std::max(contents.duration, LoopLimits::shortestLoopSeconds);
  for (LoopLayer& layer : layers(contents))
    if (playsNotes(layer)) loop.layers.push_back(std::move(layer));
  if (loop.layers.empty()) throw ImportError("the file plays no notes");
  // The first track may have been dropped for having no notes, and its base mark with it, so the
  // mark is set again over the kept layers: exactly one is the base.
  for (LoopLayer& layer : loop.layers) layer.isBase = &layer == &loop.layers.front();
  // Must follow the filtering and the raised minimum duration, so that the analysis describes the
  // loop as it is returned.
  LoopAnalysis analysis = LoopAnalyzer::analyze(loop.layers, loop.duration, loop.bpm, std::nullopt);
  loop.key = analysis.key;
  loop.chordSegments = std::move(analysis.chordSegments);
  return loop;
}

} // namespace MIDIFileImport

} // namespace zemtrio
