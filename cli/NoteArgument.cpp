/*
 * Turns note texts into MIDI numbers, and numbers back into names with octaves. Each text is
 * parsed together with the note before it, because a name without an octave is placed relative to
 * that note. Numbers, bare names and names with octaves take separate routes, but all end in the
 * same 0-127 check.
 */
#include "NoteArgument.h"

#include "CommandLine.h"
#include "UsageError.h"

#include "theory/NoteNaming.h"

#include <cctype>

namespace zemtrio {

namespace {

constexpr int middleC = 60;

int checkedNote(int midi, const std::string& text) {
  if (midi < 0 || midi > 127) throw UsageError("note " + text + " is outside MIDI 0-127");
  return midi;
}

std::size_t letterLength(std::string_view text) {
  return text.size() > 1 && (text[1] == '#' || text[1] == 'b') ? 2 : 1;
}

// The note of a name with its octave; the octave number belongs to the letter: Cb4 is B3 (59), B#3 is C4 (60).
int namedNote(const std::string& text, int pitchClass, std::size_t octaveStart) {
  const int octave = parseInt(text.substr(octaveStart), "the octave of " + text);
  int midi = (octave + 1) * 12 + pitchClass;
  // The octave number follows the letter, while the pitch class wraps at C: Cb4 first gives 5 * 12
  // + 11 = 71, an octave above 59.
  if (text.starts_with("Cb")) midi -= 12;
  if (text.starts_with("B#")) midi += 12;
  return checkedNote(midi, text);
}

// The lowest note of the pitch class above `previous`, or from middle C up for the first note.
int noteAbove(const std::optional<int>& previous, int pitchClass, const std::string& text) {
  // Starting one above the previous note makes a repeated name climb: C after 60 counts from 61,
  // goes 11 semitones up and gives 72.
  const int from = previous ? *previous + 1 : middleC;
  return checkedNote(from + NoteNaming::pitchClassOf(pitchClass - from), text);
}

int parseNote(const std::string& text, const std::optional<int>& previous) {
  // A leading minus is read as a number too, so -1 fails the range check instead of being called
  // unreadable.
  if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-'))
    return checkedNote(parseInt(text, "a note"), text);
  const std::size_t octaveStart = letterLength(text);
  const auto pitchClass = NoteNaming::pitchClass(std::string_view(text).substr(0, octaveStart));
  if (!pitchClass) throw UsageError("cannot read the note '" + text + "' (try 60, C4 or C)");
  if (text.size() == octaveStart) return noteAbove(previous, *pitchClass, text);
  return namedNote(text, *pitchClass, octaveStart);
}

} // namespace

std::vector<int> parseNoteArguments(const std::vector<std::string>& texts) {
  std::vector<int> notes;
  for (const std::string& text : texts)
    notes.push_back(parseNote(text, notes.empty() ? std::nullopt : std::optional<int>(notes.back())));
  return notes;
}

bool isBareNoteName(std::string_view text) {
  return !text.empty() && text.size() == letterLength(text) && NoteNaming::pitchClass(text).has_value();
}

std::string noteNameWithOctave(int midi, std::string_view keyTonic) {
  const int octave = (midi - NoteNaming::pitchClassOf(midi)) / 12 - 1;
  return NoteNaming::spell(midi, keyTonic) + std::to_string(octave);
}

std::string spelledWithOctave(int midi, std::string_view name) {
  int alteration = 0;
  if (name.size() == 2) alteration = name[1] == '#' ? 1 : -1;
  // Without its accidental the note falls in the letter's own octave: 60 as B# becomes 59, and (59
  // - 11) / 12 - 1 = 3.
  const int natural = midi - alteration;
  return std::string(name) + std::to_string((natural - NoteNaming::pitchClassOf(natural)) / 12 - 1);
}

} // namespace zemtrio
