#pragma once

#include "loops/SavedLoop.h"
#include "midi/MIDIFileContents.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zemtrio {

// A Standard MIDI File made into a loop as the looper would have recorded it: one layer per track that plays
// notes (the first is the base), every event kept at its time however long the file, and the chords analysed.
namespace MIDIFileImport {

// A file that makes no loop; what() says why in words for the user.
struct ImportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The file read as loop material: throws MIDIFileError for a file the reader refuses, or one that holds more
// messages than a loop may (LoopLimits::mostEvents).
MIDIFileContents read(std::span<const std::uint8_t> bytes);

// Every track as a layer with new identities, named after it; the first is the base.
std::vector<LoopLayer> layers(const MIDIFileContents& contents);

// The loop of the file's contents under `name` at `bpm` (quarter notes per minute, above 0 and at most
// LoopLimits::fastestTempo), with a new identity and dates of now. Throws ImportError for a file without notes,
// one that lasts longer than LoopLimits::longestLoopSeconds, or a tempo out of range.
SavedLoop loop(const MIDIFileContents& contents, const std::string& name, double bpm);

} // namespace MIDIFileImport

} // namespace zemtrio
