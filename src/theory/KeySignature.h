#pragma once

#include "theory/KeyMode.h"
#include "theory/KeyState.h"

#include <optional>
#include <string>
#include <string_view>

namespace zemtrio {

// Keys by their signatures, for the strict theory: how many sharps or flats a key has, which name a key of a pitch
// class goes by, and the spelling-key texts that name a key.
namespace KeySignature {

// Sharps (above zero) or flats (below) of the key's signature: 0 for C major and A minor, -3 for C minor, +6 for
// F# major. Keys past seven (G# major, Gb minor) have no signature of their own. Nothing for a tonic that is no
// note name.
std::optional<int> accidentals(std::string_view tonic, KeyMode mode);
// The name a key of the pitch class goes by: the one with fewer accidentals (Db major, C# minor); on the tie of six,
// F# major and Eb minor, as the key picker names them.
std::string conventionalTonic(int pitchClass, KeyMode mode);
// The tonic whose signature spells the key: the tonic as written when its key has a signature, else the
// conventional name of its pitch class (Gb minor spells as F# minor); C for a tonic that is no note name.
std::string signatureTonic(std::string_view tonic, KeyMode mode);
// The key moved by the semitones, named by its conventional name; unchanged for a whole number of octaves.
KeyState transposed(const KeyState& key, int semitones);

// The spelling-key text of a key: the tonic, with "m" for minor ("Dm", "F#").
std::string spellingKey(const KeyState& key);
// The key a spelling-key text names: a note name, followed by "m" for a minor key; nothing for any other text.
std::optional<KeyState> readSpellingKey(std::string_view text);

} // namespace KeySignature

} // namespace zemtrio
