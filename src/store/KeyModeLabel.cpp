/*
 * Gives a mode's display text; anything but minor reads as "Major".
 */
#include "store/KeyModeLabel.h"

namespace zemtrio {

std::string_view label(KeyMode mode) { return mode == KeyMode::minor ? "Minor" : "Major"; }

} // namespace zemtrio
