/*
 * Converts between note names, letter-plus-alteration pairs and pitch classes. Text enters through
 * read, above moves a note to another letter while fixing its pitch class, and name turns the
 * result back into text.
 */
#include "theory/SpelledNote.h"

#include "theory/NoteNaming.h"

#include <array>

namespace zemtrio {

namespace {

constexpr std::array<int, 7> naturalPitchClasses = {0, 2, 4, 5, 7, 9, 11};
constexpr std::string_view letters = "CDEFGAB";

int naturalPitchClass(int letter) { return naturalPitchClasses[static_cast<std::size_t>(letter)]; }

} // namespace

std::optional<SpelledNote> SpelledNote::read(std::string_view name) {
  // This check must come first: it rejects text whose first character is missing from letters,
  // which the cast below could not represent.
  if (!NoteNaming::pitchClass(name)) return std::nullopt;
  SpelledNote note;
  note.letter = static_cast<int>(letters.find(name[0]));
  if (name.size() == 2) note.alteration = name[1] == '#' ? 1 : -1;
  return note;
}

int SpelledNote::pitchClass() const { return NoteNaming::pitchClassOf(naturalPitchClass(letter) + alteration); }

SpelledNote SpelledNote::above(int letterSteps, int pitchClass) const {
  SpelledNote note;
  // Adding 7 keeps the index non-negative for downward steps. From E, two letters up to pitch
  // class 8 lands on G (7), altered by +1: G#.
  note.letter = (letter + letterSteps % 7 + 7) % 7;
  // The alteration that reaches the pitch class from the natural letter, taken nearest to zero (-6 to +5).
  note.alteration = NoteNaming::pitchClassOf(pitchClass - naturalPitchClass(note.letter) + 6) - 6;
  return note;
}

std::string SpelledNote::name() const {
  if (alteration >= -1 && alteration <= 1) {
    std::string text(1, letters[static_cast<std::size_t>(letter)]);
    if (alteration != 0) text += alteration > 0 ? '#' : 'b';
    return text;
  }
  const int sounding = pitchClass();
  if (!NoteNaming::isBlackKey(sounding)) return NoteNaming::spell(sounding, "C");
  return std::string(
      (alteration > 0 ? NoteNaming::sharpNames : NoteNaming::flatNames)[static_cast<std::size_t>(sounding)]);
}

} // namespace zemtrio
