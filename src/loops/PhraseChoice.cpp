/*
 * Gives the seconds each choice reaches back; an empty result makes PhraseFinder::find look for
 * the last phrase instead.
 */
#include "loops/PhraseChoice.h"

namespace zemtrio {

std::optional<double> windowSeconds(PhraseChoice choice) {
  switch (choice) {
  case PhraseChoice::lastPhrase:
    return std::nullopt;
  case PhraseChoice::last30Seconds:
    return 30;
  case PhraseChoice::lastMinute:
    return 60;
  case PhraseChoice::last5Minutes:
    return 300;
  case PhraseChoice::last10Minutes:
    return 600;
  }
  return std::nullopt;
}

} // namespace zemtrio
