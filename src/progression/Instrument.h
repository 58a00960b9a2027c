#pragma once

#include "core/EnumTable.h"

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// The instrument of progression playback. Its cases have no display label.
enum class Instrument { piano, ukulele };

inline constexpr EnumTable<Instrument, 2> instrumentTexts{{{
    {Instrument::piano, "piano"},
    {Instrument::ukulele, "ukulele"},
}}};

// Every case, in the order pickers list them.
inline constexpr std::array<Instrument, 2> allInstruments = instrumentTexts.all();

// The stored raw text.
inline std::string_view toString(Instrument value) { return instrumentTexts.text(value); }
// The case whose raw text is exactly the given text; nothing for any other text.
inline std::optional<Instrument> instrumentFromString(std::string_view text) { return instrumentTexts.parse(text); }

} // namespace zemtrio
