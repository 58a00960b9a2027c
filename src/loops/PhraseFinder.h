#pragma once

#include "loops/KeyboardHistory.h"
#include "loops/PhraseChoice.h"
#include "loops/PhraseSpan.h"

#include <optional>

namespace zemtrio {

// Where the phrase to keep lies in the keyboard's history. Silence is a time with no key and no sustain pedal down
// and no note starting; held keys and the pedal keep a phrase going.
namespace PhraseFinder {

// A silence at least this long ends a phrase.
inline constexpr double phraseBreakSeconds = 4;

// The last phrase: from the first note after the last silence of at least phraseBreakSeconds to the last release.
std::optional<PhraseSpan> lastPhrase(const KeyboardHistory& history, double now);
// What was played in the last `seconds` before now: from the first note-on in that window to the last release.
std::optional<PhraseSpan> lastSeconds(const KeyboardHistory& history, double now, double seconds);
// None when nothing was played there.
std::optional<PhraseSpan> find(const KeyboardHistory& history, double now, PhraseChoice choice);

} // namespace PhraseFinder

} // namespace zemtrio
