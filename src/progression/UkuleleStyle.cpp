/*
 * Maps each ukulele style to its stored text and display label, and stored text back to the value.
 */
#include "progression/UkuleleStyle.h"

namespace zemtrio {

std::string_view toString(UkuleleStyle value) {
  switch (value) {
  case UkuleleStyle::strum:
    return "strum";
  case UkuleleStyle::island:
    return "island";
  case UkuleleStyle::fingerpick:
    return "fingerpick";
  }
  // Reached only by a value outside the three cases, such as one made by a cast.
  return "strum";
}

std::optional<UkuleleStyle> ukuleleStyleFromString(std::string_view text) {
  // Searching through toString means whatever is written can be read back; the match is
  // case-sensitive.
  for (UkuleleStyle value : allUkuleleStyles)
    if (toString(value) == text) return value;
  return std::nullopt;
}

std::string_view label(UkuleleStyle value) {
  switch (value) {
  case UkuleleStyle::strum:
    return "Strum (down)";
  case UkuleleStyle::island:
    return "Island strum (D-DU-UDU)";
  case UkuleleStyle::fingerpick:
    return "Fingerpick (p-i-m-a)";
  }
  return "Strum (down)";
}

} // namespace zemtrio
