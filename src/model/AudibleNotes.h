#pragma once

#include "keyboard/MIDIService.h"

namespace zemtrio {

// Where the notes the model sounds itself (keys tapped on screen, the computer's keys) are heard.
namespace AudibleNotes {

// On the MIDI keyboard when it can take them (it has a destination), else on the speakers' piano.
bool onKeyboard(const MIDIService& midi);

} // namespace AudibleNotes

} // namespace zemtrio
