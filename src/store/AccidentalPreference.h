#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// How note and chord names are spelled: by the key, or always with sharps or flats; with its stored raw texts
// and display labels.
enum class AccidentalPreference { automatic, sharp, flat };

// Every case, in the order pickers list them.
inline constexpr std::array<AccidentalPreference, 3> allAccidentalPreferences = {
    AccidentalPreference::automatic, AccidentalPreference::sharp, AccidentalPreference::flat};

// The stored raw text, equal to the case name.
std::string_view toString(AccidentalPreference value);
// The case whose raw text is exactly the given text; nothing for any other text.
std::optional<AccidentalPreference> accidentalPreferenceFromString(std::string_view text);
// The display label shown by the settings sheet.
std::string_view label(AccidentalPreference value);

} // namespace zemtrio
