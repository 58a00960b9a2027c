/*
 * Converts a key mode to its raw text and back, matching exactly and yielding nothing for other
 * text.
 */
#include "theory/KeyMode.h"

namespace zemtrio {

std::string_view toString(KeyMode mode) { return mode == KeyMode::major ? "major" : "minor"; }

std::optional<KeyMode> keyModeFromString(std::string_view text) {
  if (text == "major") return KeyMode::major;
  if (text == "minor") return KeyMode::minor;
  return std::nullopt;
}

} // namespace zemtrio
