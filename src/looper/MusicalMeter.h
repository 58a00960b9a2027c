#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// The loop's meter; the tempo always counts quarter notes, whatever the meter.
enum class MusicalMeter { threeFour, fourFour, sixEight };

inline constexpr std::array<MusicalMeter, 3> allMusicalMeters = {MusicalMeter::threeFour, MusicalMeter::fourFour,
                                                                 MusicalMeter::sixEight};

// "3/4", "4/4", "6/8".
std::string_view toString(MusicalMeter meter);
std::optional<MusicalMeter> musicalMeterFromString(std::string_view text);

// Metronome clicks per bar, also the count-in length.
int beatsPerBar(MusicalMeter meter);
double quarterNotesPerBar(MusicalMeter meter);

} // namespace zemtrio
