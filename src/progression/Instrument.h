#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// The instrument of progression playback. Its cases have no display label.
enum class Instrument { piano, ukulele };

// Every case, in the order pickers list them.
inline constexpr std::array<Instrument, 2> allInstruments = {Instrument::piano, Instrument::ukulele};

// The stored raw text, equal to the case name.
std::string_view toString(Instrument value);
// The case whose raw text is exactly the given text; nothing for any other text.
std::optional<Instrument> instrumentFromString(std::string_view text);

} // namespace zemtrio
