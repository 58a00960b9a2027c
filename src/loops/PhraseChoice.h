#pragma once

#include "core/EnumTable.h"

#include <array>
#include <optional>

namespace zemtrio {

// Which part of the keyboard's recent past becomes a loop: the last phrase, or all that was played in a window.
enum class PhraseChoice { lastPhrase, last30Seconds, lastMinute, last5Minutes, last10Minutes };

// With the raw texts actions take and the labels the menu shows.
inline constexpr EnumTable<PhraseChoice, 5> phraseChoiceTexts{{{
    {PhraseChoice::lastPhrase, "lastPhrase", "The last phrase"},
    {PhraseChoice::last30Seconds, "last30Seconds", "The last 30 seconds"},
    {PhraseChoice::lastMinute, "lastMinute", "The last minute"},
    {PhraseChoice::last5Minutes, "last5Minutes", "The last 5 minutes"},
    {PhraseChoice::last10Minutes, "last10Minutes", "The last 10 minutes"},
}}};
inline constexpr std::array<PhraseChoice, 5> allPhraseChoices = phraseChoiceTexts.all();

// The window's length in seconds; none for the last phrase.
std::optional<double> windowSeconds(PhraseChoice choice);

} // namespace zemtrio
