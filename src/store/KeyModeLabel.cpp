#include "store/KeyModeLabel.h"

std::string_view label(KeyMode mode) { return mode == KeyMode::minor ? "Minor" : "Major"; }
