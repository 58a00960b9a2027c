/*
 * Keeps a fixed table of chord templates and turns a template into progression steps. realize puts
 * the template's mode in place of the key's, then takes one of two paths: standard rules hand the
 * degrees to SuggestionEngine, while other rules name each chord from a numeral. labelledNumerals
 * supplies those numerals, from a second table for unaltered library entries and from the degrees
 * otherwise. The two tables are joined by id alone, so a change to an entry's degrees must be
 * carried over to its numerals.
 */
#include "progression/ProgressionLibrary.h"

#include "progression/TemplateRealization.h"
#include "theory/RomanNumeral.h"
#include "theory/SuggestionEngine.h"

#include <stdexcept>
#include <utility>

namespace zemtrio {

namespace ProgressionLibrary {

namespace {

// The blues label folds its first four bars into one word, so nine words stand for twelve degrees.
std::vector<ProgressionTemplate> makeEntries() {
  using enum KeyMode;
  // The roman texts separate words with an en dash (U+2013); the blues text carries a multiplication sign.
  return {
      {"axis", "Axis (pop)", "I\u2013V\u2013vi\u2013IV", major, {0, 4, 5, 3}},
      {"sad", "Sensitive female", "vi\u2013IV\u2013I\u2013V", major, {5, 3, 0, 4}},
      {"doowop", "50s doo-wop", "I\u2013vi\u2013IV\u2013V", major, {0, 5, 3, 4}},
      {"popfour", "Pop", "I\u2013IV\u2013vi\u2013V", major, {0, 3, 5, 4}},
      {"iiv", "ii\u2013V\u2013I (jazz)", "ii\u2013V\u2013I", major, {1, 4, 0}},
      {"iivv", "I\u2013IV\u2013V", "I\u2013IV\u2013V", major, {0, 3, 4}},
      {"canon",
       "Pachelbel's Canon",
       "I\u2013V\u2013vi\u2013iii\u2013IV\u2013I\u2013IV\u2013V",
       major,
       {0, 4, 5, 2, 3, 0, 3, 4}},
      {"blues",
       "12-bar blues",
       "I7\u00d74\u2013IV\u2013IV\u2013I\u2013I\u2013V\u2013IV\u2013I\u2013V",
       major,
       {0, 0, 0, 0, 3, 3, 0, 0, 4, 3, 0, 4}},
      {"andalusian", "Andalusian", "i\u2013VII\u2013VI\u2013V", minor, {0, 6, 5, 4}},
      {"minpop", "Minor pop", "i\u2013VI\u2013III\u2013VII", minor, {0, 5, 2, 6}},
      {"minrise", "Minor climb", "i\u2013VI\u2013VII", minor, {0, 5, 6}},
      {"miniv", "ii\u00b0\u2013V\u2013i", "ii\u00b0\u2013V\u2013i", minor, {1, 4, 0}},
  };
}

// Where a label's numerals name other chords than the diatonic triads of the degrees.
const std::vector<std::pair<std::string_view, std::vector<std::string>>>& labelledChords() {
  // Each list needs one numeral per degree, in the same order, or the two rule sets would give
  // progressions of different lengths.
  static const std::vector<std::pair<std::string_view, std::vector<std::string>>> chords = {
      {"blues", {"I7", "I7", "I7", "I7", "IV7", "IV7", "I7", "I7", "V7", "IV7", "I7", "V7"}},
      {"andalusian", {"i", "VII", "VI", "V"}},
      {"miniv", {"ii\u00b0", "V", "i"}},
  };
  return chords;
}

std::vector<std::string> diatonicNumerals(const ProgressionTemplate& entry) {
  std::vector<std::string> numerals;
  numerals.reserve(entry.degrees.size());
  for (int degree : entry.degrees) {
    // Checked before romanName sees the degree; one bad degree abandons the whole list.
    if (degree < 0 || degree > 6) throw std::out_of_range("scale degree " + std::to_string(degree) + " is not 0-6");
    numerals.push_back(SuggestionEngine::romanName(entry.mode, degree));
  }
  return numerals;
}

} // namespace

const std::vector<ProgressionTemplate>& entries() {
  static const std::vector<ProgressionTemplate> library = makeEntries();
  return library;
}

// The pointer leads into the static table, so it stays valid after the call.
const ProgressionTemplate* find(std::string_view id) {
  for (const ProgressionTemplate& entry : entries())
    if (entry.id == id) return &entry;
  return nullptr;
}

std::vector<std::string> labelledNumerals(const ProgressionTemplate& entry) {
  const ProgressionTemplate* own = find(entry.id);
  // Compares every field, so a copy of "blues" cut to three degrees gets three diatonic numerals,
  // not the twelve stored ones.
  if (own && *own == entry)
    for (const auto& [id, numerals] : labelledChords())
      if (id == entry.id) return numerals;
  return diatonicNumerals(entry);
}

std::vector<ProgressionStep> realize(const ProgressionTemplate& entry, const KeyState& key, TheoryRules rules) {
  // "andalusian" in C major is therefore realized in C minor.
  const KeyState inMode{key.tonic, entry.mode, key.locked};
  if (rules == TheoryRules::standard) return SuggestionEngine::realize(entry.degrees, inMode);
  std::vector<ProgressionStep> steps;
  for (const std::string& numeral : labelledNumerals(entry)) {
    // Each step draws its own random id, so realizing the same template twice gives steps that
    // compare unequal.
    ProgressionStep step;
    step.name = *RomanNumeral::chordName(numeral, inMode);
    step.roman = numeral;
    steps.push_back(std::move(step));
  }
  return steps;
}

} // namespace ProgressionLibrary

} // namespace zemtrio
