#include "loops/MIDIFileImport.h"

#include "loops/LoopAnalyzer.h"
#include "loops/LoopLimits.h"

#include <algorithm>
#include <iterator>

namespace zemtrio {

namespace MIDIFileImport {

namespace {

bool playsNotes(const LoopLayer& layer) {
  return std::any_of(layer.events.begin(), layer.events.end(),
                     [](const TimedMIDIEvent& event) { return event.kind() == MIDIMessageKind::noteOn; });
}

MusicalMeter meterOf(const std::optional<TimeSignature>& signature) {
  if (signature == TimeSignature{3, 4}) return MusicalMeter::threeFour;
  if (signature == TimeSignature{6, 8}) return MusicalMeter::sixEight;
  return MusicalMeter::fourFour;
}

} // namespace

SavedLoop loop(const MIDIFileContents& contents, const std::string& name, double bpm) {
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
  std::copy_if(contents.layers.begin(), contents.layers.end(), std::back_inserter(loop.layers), playsNotes);
  if (loop.layers.empty()) throw ImportError("the file plays no notes");
  for (LoopLayer& layer : loop.layers) layer.isBase = &layer == &loop.layers.front();
  LoopAnalysis analysis = LoopAnalyzer::analyze(loop.layers, loop.duration, loop.bpm, std::nullopt);
  loop.key = analysis.key;
  loop.chordSegments = std::move(analysis.chordSegments);
  return loop;
}

} // namespace MIDIFileImport

} // namespace zemtrio
