/*
 * Holds the built-in chord progressions in one static list that entries creates on first use and
 * find searches by id. Callers share that list by reference or pointer.
 */
#include "progression/ProgressionLibrary.h"

namespace zemtrio {

namespace ProgressionLibrary {

namespace {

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

} // namespace

const std::vector<ProgressionTemplate>& entries() {
  static const std::vector<ProgressionTemplate> library = makeEntries();
  return library;
}

// Exact match on the id. The pointer refers into the static list, so the caller does not own it
// and it outlives the call.
const ProgressionTemplate* find(std::string_view id) {
  for (const ProgressionTemplate& entry : entries())
    if (entry.id == id) return &entry;
  return nullptr;
}

} // namespace ProgressionLibrary

} // namespace zemtrio
