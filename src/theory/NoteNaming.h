#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zemtrio {

// Note names and the spelling of black keys with sharps or flats.
namespace NoteNaming {

extern const std::array<std::string_view, 12> sharpNames;
extern const std::array<std::string_view, 12> flatNames;

// Non-negative remainder of a note or pitch class modulo 12.
int pitchClassOf(int note);

// True when the spelling key calls for flat names.
bool prefersFlats(std::string_view keyTonic);

std::string spell(int pitchClass, std::string_view keyTonic);
std::optional<int> pitchClass(std::string_view noteName);
bool isBlackKey(int midi);

} // namespace NoteNaming

} // namespace zemtrio
