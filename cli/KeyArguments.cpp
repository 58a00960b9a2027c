/*
 * Checks the key tonic and mode typed by the user, refusing unreadable ones with UsageError.
 */
#include "KeyArguments.h"

#include "UsageError.h"

#include "theory/NoteNaming.h"

std::string readTonic(const std::string& text) {
  // Tests whether there is a pitch class, not its value, so C (0) passes.
  if (!NoteNaming::pitchClass(text)) throw UsageError("cannot read the key tonic '" + text + "' (try C, F# or Bb)");
  return text;
}

KeyMode readMode(const std::string& text) {
  const auto mode = keyModeFromString(text);
  if (!mode) throw UsageError("--mode must be major or minor, not '" + text + "'");
  return *mode;
}
