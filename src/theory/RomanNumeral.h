#pragma once

#include "theory/KeyState.h"

#include <optional>
#include <string>
#include <string_view>

namespace zemtrio {

// Roman numerals of the strict theory, which follow the chord's own quality: upper case for major (and for chords
// without a third), lower case for minor, "°" for diminished, "+" for augmented, "ø7" for the half-diminished
// seventh, then the rest of the chord's suffix (V7, Imaj7, ii7, vii°7, V7sus4, I6add9). The degree counts from the
// key's own scale (natural minor in a minor key: III, VI and VII are its own); a root outside the scale is the
// harmonic chromatic scale's note on a degree, with "b" or "#" (bII, bIII, #IV, bVI, bVII in major; bII, #III,
// #IV, #VI, #VII in minor). A slash chord's bass is not shown.
namespace RomanNumeral {

// Nothing for a name that cannot be read.
std::optional<std::string> of(std::string_view chordName, const KeyState& key);
// The chord a numeral names in the key, spelled by the key's signature: "V" in A minor is E, "bVII7" in C is Bb7,
// "viiø7" in C is Bm7b5. Nothing for a text that is no numeral.
std::optional<std::string> chordName(std::string_view numeral, const KeyState& key);

} // namespace RomanNumeral

} // namespace zemtrio
