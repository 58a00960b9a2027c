#pragma once

#include <string>

namespace zemtrio {

// A note on the command line: a MIDI number (60) or a name with an octave (C4, Eb3, F#5; C4 = 60).
int parseNoteArgument(const std::string& text);

} // namespace zemtrio
