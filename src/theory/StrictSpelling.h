#pragma once

#include "theory/ChordPattern.h"
#include "theory/KeyState.h"
#include "theory/TheoryRules.h"

#include <string>
#include <string_view>
#include <vector>

namespace zemtrio {

// Spelling by key signature, for the strict theory. A key's seven notes are written as its signature writes them;
// the five others as the harmonic chromatic scale writes them above the tonic: the minor 2nd, minor 3rd, major
// 3rd, augmented 4th, minor 6th, major 6th, minor 7th and major 7th, whichever the key's own scale lacks (in C
// major Db, Eb, F#, Ab, Bb; in A minor Bb, C#, D#, F#, G#). A key without a signature of its own spells as its
// conventional enharmonic; a name that would need a double accidental gives way to the plain letter (G for Abb
// in Gb major).
namespace StrictSpelling {

std::string spell(int pitchClass, const KeyState& key);
// The degree above the tonic (0-6) on which the harmonic chromatic scale writes a number of semitones: the minor
// 2nd on the 2nd, the augmented 4th on the 4th, the major 7th on the 7th.
int harmonicChromaticDegree(int semitones);
// Under the key the spelling-key text names ("Dm", "F#"); a text that names no key spells as the standard rule does.
std::string spell(int pitchClass, std::string_view spellingKey);
// As the rules spell it: strict as above, standard by the spelling key's sharp or flat table (NoteNaming).
std::string spell(int pitchClass, std::string_view spellingKey, TheoryRules rules);
// The tones of a chord on a root, in the pattern's order, each on the letter its role names above the root (the
// third two letters up: E, G#, B for E major in any key); empty for a root that is no note name.
std::vector<std::string> chordTones(std::string_view rootName, const ChordPattern& pattern);

} // namespace StrictSpelling

} // namespace zemtrio
