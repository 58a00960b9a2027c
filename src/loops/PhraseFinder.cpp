#include "loops/PhraseFinder.h"

#include "loops/HeldKeysAndPedals.h"

#include <algorithm>
#include <limits>

namespace zemtrio {

namespace PhraseFinder {

namespace {

// Walks the whole history, so that what is held is known from its oldest message on. A phrase starts at a note-on
// no earlier than `notBefore`: the first such one, or with `breakAtSilences` the first after each long silence.
std::optional<PhraseSpan> scan(const KeyboardHistory& history, double now, double notBefore, bool breakAtSilences) {
  std::optional<PhraseSpan> phrase;
  HeldKeysAndPedals held;
  double releasedAt = -std::numeric_limits<double>::infinity();
  for (std::size_t position = 0; position < history.size(); ++position) {
    const PlayedMessage& message = history[position];
    if (message.kind() == MIDIMessageKind::noteOn && message.seconds >= notBefore &&
        (!phrase || (breakAtSilences && held.empty() && message.seconds - releasedAt >= phraseBreakSeconds)))
      phrase = PhraseSpan{position, position + 1, message.seconds, message.seconds, false};
    const bool wasHeld = !held.empty();
    held.take(message.status, message.data1, message.data2);
    if (wasHeld && held.empty()) {
      releasedAt = message.seconds;
      if (phrase) {
        phrase->last = position + 1;
        phrase->end = message.seconds;
      }
    }
  }
  if (phrase && !held.empty()) {
    phrase->last = history.size();
    phrase->end = std::max(now, history[history.size() - 1].seconds);
    phrase->held = true;
  }
  return phrase;
}

} // namespace

std::optional<PhraseSpan> lastPhrase(const KeyboardHistory& history, double now) {
  return scan(history, now, -std::numeric_limits<double>::infinity(), true);
}

std::optional<PhraseSpan> lastSeconds(const KeyboardHistory& history, double now, double seconds) {
  return scan(history, now, now - seconds, false);
}

std::optional<PhraseSpan> find(const KeyboardHistory& history, double now, PhraseChoice choice) {
  const std::optional<double> window = windowSeconds(choice);
  return window ? lastSeconds(history, now, *window) : lastPhrase(history, now);
}

} // namespace PhraseFinder

} // namespace zemtrio
