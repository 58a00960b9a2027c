#pragma once

#include "core/EnumTable.h"

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// How note and chord names are spelled: by the key, or always with sharps or flats; with its stored raw texts
// and display labels.
enum class AccidentalPreference { automatic, sharp, flat };

inline constexpr EnumTable<AccidentalPreference, 3> accidentalPreferenceTexts{{{
    {AccidentalPreference::automatic, "automatic", "Automatic"},
    {AccidentalPreference::sharp, "sharp", "Sharps"},
    {AccidentalPreference::flat, "flat", "Flats"},
}}};

// Every case, in the order pickers list them.
inline constexpr std::array<AccidentalPreference, 3> allAccidentalPreferences = accidentalPreferenceTexts.all();

// The stored raw text.
inline std::string_view toString(AccidentalPreference value) { return accidentalPreferenceTexts.text(value); }
// The case whose raw text is exactly the given text; nothing for any other text.
inline std::optional<AccidentalPreference> accidentalPreferenceFromString(std::string_view text) {
  return accidentalPreferenceTexts.parse(text);
}
// The display label pickers show.
inline std::string_view label(AccidentalPreference value) { return accidentalPreferenceTexts.label(value); }

} // namespace zemtrio
