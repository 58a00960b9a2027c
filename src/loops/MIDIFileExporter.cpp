#include "loops/MIDIFileExporter.h"

#include "loops/ExportError.h"
#include "midi/MIDIStatus.h"
#include "midi/MIDITrackWriter.h"
#include "midi/StandardMIDIFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace zemtrio {

namespace MIDIFileExporter {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr double slowestTempo = 20;
constexpr std::size_t mostLayers = 65534; // one track is the conductor's
constexpr std::uint8_t trackName = 0x03;
constexpr std::uint8_t setTempo = 0x51;
constexpr std::uint8_t timeSignature = 0x58;

// Loop seconds to ticks, rounded half away from zero and never below 0.
std::uint64_t ticks(double seconds, double bpm) {
  const double exact = seconds * bpm / 60 * ticksPerQuarterNote;
  if (!(exact > 0)) return 0;
  const double rounded = std::round(exact);
  if (rounded > MIDITrackWriter::largestQuantity) throw ExportError(ExportError::outOfRange);
  return static_cast<std::uint64_t>(rounded);
}

std::uint32_t microsecondsPerQuarterNote(double bpm) {
  const double microseconds = std::round(60'000'000 / std::max(bpm, slowestTempo));
  // From 20 per minute on a quarter note always fits three bytes; it must not round to nothing.
  if (microseconds < 1) throw ExportError(ExportError::outOfRange);
  return static_cast<std::uint32_t>(microseconds);
}

Bytes conductorTrack(const SavedLoop& loop) {
  MIDITrackWriter track;
  track.text(0, trackName, loop.name);
  const std::uint32_t tempo = microsecondsPerQuarterNote(loop.bpm);
  track.meta(0, setTempo,
             std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(tempo >> 16), static_cast<std::uint8_t>(tempo >> 8),
                                         static_cast<std::uint8_t>(tempo)});
  const auto numerator = static_cast<std::uint8_t>(beatsPerBar(loop.meter));
  const std::uint8_t denominatorPower = loop.meter == MusicalMeter::sixEight ? 3 : 2;
  // 24 MIDI clocks per click, 8 thirty-second notes per quarter note.
  track.meta(0, timeSignature, std::array<std::uint8_t, 4>{numerator, denominatorPower, 24, 8});
  return track.finish(ticks(loop.duration, loop.bpm));
}

// A channel message whose written data bytes lack bit 7: anything else would corrupt the file.
bool writable(const TimedMIDIEvent& event) {
  if (!MIDIStatus::isChannelVoice(event.status) || event.data1 >= 0x80) return false;
  return MIDIStatus::hasOneDataByte(event.status) || event.data2 < 0x80;
}

Bytes layerTrack(const LoopLayer& layer, const SavedLoop& loop) {
  MIDITrackWriter track;
  track.text(0, trackName, layer.name);
  std::vector<TimedMIDIEvent> events = layer.events;
  std::stable_sort(events.begin(), events.end(),
                   [](const TimedMIDIEvent& a, const TimedMIDIEvent& b) { return a.time < b.time; });
  for (const TimedMIDIEvent& event : events)
    if (writable(event)) track.message(ticks(event.time, loop.bpm), event.status, event.data1, event.data2);
  return track.finish(ticks(loop.duration, loop.bpm));
}

} // namespace

std::vector<std::uint8_t> data(const SavedLoop& loop) {
  if (loop.layers.empty()) throw ExportError(ExportError::noLayers);
  if (loop.layers.size() > mostLayers || !std::isfinite(loop.bpm)) throw ExportError(ExportError::outOfRange);
  try {
    std::vector<Bytes> tracks = {conductorTrack(loop)};
    for (const LoopLayer& layer : loop.layers) tracks.push_back(layerTrack(layer, loop));
    return standardMIDIFile(1, ticksPerQuarterNote, tracks);
  } catch (const std::out_of_range&) {
    throw ExportError(ExportError::outOfRange); // a name too long for its length field
  }
}

} // namespace MIDIFileExporter

} // namespace zemtrio
