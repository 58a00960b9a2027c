/*
 * Converts piano styles to stored texts and display labels, and turns stored texts back into
 * styles by comparing against toString.
 */
#include "progression/PianoPlayStyle.h"

namespace zemtrio {

std::string_view toString(PianoPlayStyle value) {
  switch (value) {
  case PianoPlayStyle::block:
    return "block";
  case PianoPlayStyle::arpeggio:
    return "arpeggio";
  case PianoPlayStyle::leftHand:
    return "leftHand";
  case PianoPlayStyle::bass:
    return "bass";
  case PianoPlayStyle::blockArpeggio:
    return "blockArpeggio";
  case PianoPlayStyle::blockArpeggioTwo:
    return "blockArpeggioTwo";
  case PianoPlayStyle::blockArpeggioThree:
    return "blockArpeggioThree";
  }
  // Reached only by a value outside the enumerators, which reads as block.
  return "block";
}

// Matching is exact and case-sensitive: "leftHand" is found, while its label "Left hand" gives
// nothing. Changing a text in toString therefore also changes which stored texts can be read.
std::optional<PianoPlayStyle> pianoPlayStyleFromString(std::string_view text) {
  for (PianoPlayStyle value : allPianoPlayStyles)
    if (toString(value) == text) return value;
  return std::nullopt;
}

std::string_view label(PianoPlayStyle value) {
  switch (value) {
  case PianoPlayStyle::block:
    return "Block";
  case PianoPlayStyle::arpeggio:
    return "Arpeggio";
  case PianoPlayStyle::leftHand:
    return "Left hand";
  case PianoPlayStyle::bass:
    return "Bass + chord";
  case PianoPlayStyle::blockArpeggio:
    return "Block + arpeggio";
  case PianoPlayStyle::blockArpeggioTwo:
    return "Block + pattern 2";
  case PianoPlayStyle::blockArpeggioThree:
    return "Block + pattern 3";
  }
  // Same fallback as in toString, so text and label agree even for a value outside the
  // enumerators.
  return "Block";
}

} // namespace zemtrio
