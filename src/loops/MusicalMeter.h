#pragma once

#include "core/EnumTable.h"

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// The loop's meter; the tempo always counts quarter notes, whatever the meter.
enum class MusicalMeter { threeFour, fourFour, sixEight };

inline constexpr EnumTable<MusicalMeter, 3> musicalMeterTexts{{{
    {MusicalMeter::threeFour, "3/4"},
    {MusicalMeter::fourFour, "4/4"},
    {MusicalMeter::sixEight, "6/8"},
}}};

// Every case, in the order pickers list them.
inline constexpr std::array<MusicalMeter, 3> allMusicalMeters = musicalMeterTexts.all();

// The stored raw text.
inline std::string_view toString(MusicalMeter value) { return musicalMeterTexts.text(value); }
// The case whose raw text is exactly the given text; nothing for any other text.
inline std::optional<MusicalMeter> musicalMeterFromString(std::string_view text) {
  return musicalMeterTexts.parse(text);
}

// Metronome clicks per bar, also the count-in length.
int beatsPerBar(MusicalMeter meter);
double quarterNotesPerBar(MusicalMeter meter);

} // namespace zemtrio
