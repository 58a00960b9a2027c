/*
 * Gives GoogleTest a readable form for theory records in a failed assertion. GoogleTest finds
 * these overloads by argument-dependent lookup, so they have to live in zemtrio beside the
 * records, and a test must include them before its first assertion on such a type.
 */
#pragma once

// GoogleTest printers for the theory records, so that failures show readable values.

#include "theory/DetectedChord.h"
#include "theory/KeyState.h"
#include "theory/ParsedChordName.h"
#include "theory/Suggestion.h"
#include "theory/UkuleleCell.h"

#include <ostream>

namespace zemtrio {

inline void PrintTo(const KeyState& key, std::ostream* out) {
  *out << "{" << key.tonic << " " << toString(key.mode) << (key.locked ? " locked" : "") << "}";
}

inline void PrintTo(const ParsedChordName& parsed, std::ostream* out) {
  *out << "{root " << parsed.root << ", '" << parsed.rootName << "', suffix '" << parsed.suffix << "', bass ";
  // Presence is tested, not value, so a bass of 0 prints as 0 and not as none.
  if (parsed.bass)
    *out << *parsed.bass;
  else
    *out << "none";
  *out << "}";
}

inline void PrintTo(const Suggestion& suggestion, std::ostream* out) {
  *out << "{" << suggestion.name << " " << suggestion.roman << "}";
}

inline void PrintTo(const UkuleleCell& cell, std::ostream* out) {
  *out << "{string " << cell.string << ", fret " << cell.fret << "}";
}

inline void PrintTo(const ChordTone& tone, std::ostream* out) { *out << "{" << tone.note << " " << tone.role << "}"; }

inline void PrintTo(const DetectedChord& chord, std::ostream* out) {
  *out << "{" << chord.name << ", tonic " << chord.tonic << ", " << chord.quality << ", tones";
  for (const auto& tone : chord.tones) *out << " " << tone.note << ":" << tone.role;
  *out << "}";
}

} // namespace zemtrio
