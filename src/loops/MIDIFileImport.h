#pragma once

#include "loops/MIDIFileContents.h"
#include "loops/SavedLoop.h"

#include <stdexcept>
#include <string>

namespace zemtrio {

// A Standard MIDI File made into a loop as the looper would have recorded it: one layer per track that plays
// notes (the first is the base), every event kept at its time however long the file, and the chords analysed.
namespace MIDIFileImport {

// A file that makes no loop; what() says why in words for the user.
struct ImportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The loop of the file's contents under `name` at `bpm` (quarter notes per minute, above 0 and at most
// LoopLimits::fastestTempo), with a new identity and dates of now. Throws ImportError for a file without notes,
// one that lasts longer than LoopLimits::longestLoopSeconds, or a tempo out of range.
SavedLoop loop(const MIDIFileContents& contents, const std::string& name, double bpm);

} // namespace MIDIFileImport

} // namespace zemtrio
