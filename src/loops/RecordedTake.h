#pragma once

#include "loops/LoopAnalysis.h"
#include "loops/MusicalMeter.h"
#include "loops/SavedLoop.h"
#include "loops/TimedMIDIEvent.h"
#include "core/Uuid.h"

#include <string>
#include <vector>

namespace zemtrio {

// How a take of the keyboard becomes a loop: its events cut at the loop's end, with what is still held closed
// there, and the loop record with its one base layer and its chords.
namespace RecordedTake {

// An event this much after the end still belongs to the take.
inline constexpr double endTolerance = 0.000001;

// The events of a take that lasts `duration` (seconds from its start): those up to the end, in time order (equal
// times keep their order), followed at the end by a note-off for every key still down there, by channel and key,
// and a pedal release for every channel whose sustain pedal is down.
std::vector<TimedMIDIEvent> closedAt(std::vector<TimedMIDIEvent> events, double duration);

// The chords and key of a take's events, as LoopAnalyzer finds them: only the notes are read, so a take full of
// controller messages is analysed without copying them.
LoopAnalysis chords(const std::vector<TimedMIDIEvent>& events, double duration, double bpm);

// The loop of a take's events (as closedAt gives them) and their chords: a base layer `layerID`, the tempo and meter
// it was played at, created now.
SavedLoop loop(const Uuid& loopID, const Uuid& layerID, std::string name, double bpm, MusicalMeter meter,
               double duration, std::vector<TimedMIDIEvent> events, LoopAnalysis analysis);

} // namespace RecordedTake

} // namespace zemtrio
