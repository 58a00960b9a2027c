#include "NoteArgument.h"

#include "CommandLine.h"
#include "UsageError.h"

#include "theory/NoteNaming.h"

#include <cctype>

namespace zemtrio {

int parseNoteArgument(const std::string& text) {
  if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-')) {
    const int midi = parseInt(text, "a note");
    if (midi < 0 || midi > 127) throw UsageError("note " + text + " is outside MIDI 0-127");
    return midi;
  }
  std::size_t octaveStart = 1;
  if (text.size() > 1 && (text[1] == '#' || text[1] == 'b')) octaveStart = 2;
  const auto pitchClass = NoteNaming::pitchClass(text.substr(0, octaveStart));
  const std::string octaveText = text.size() > octaveStart ? text.substr(octaveStart) : "";
  if (!pitchClass || octaveText.empty()) throw UsageError("cannot read the note '" + text + "' (try 60 or C4)");
  const int octave = parseInt(octaveText, "the octave of " + text);
  // The octave number belongs to the letter: Cb4 is B3 (59) and B#3 is C4 (60).
  int midi = (octave + 1) * 12 + *pitchClass;
  if (text.starts_with("Cb")) midi -= 12;
  if (text.starts_with("B#")) midi += 12;
  if (midi < 0 || midi > 127) throw UsageError("note " + text + " is outside MIDI 0-127");
  return midi;
}

} // namespace zemtrio
