#pragma once

#include "theory/KeyMode.h"

#include <string>

// A key tonic on the command line: one of the readable note names (C, F#, Bb, ...); throws UsageError otherwise.
std::string readTonic(const std::string& text);
// "major" or "minor"; throws UsageError otherwise.
KeyMode readMode(const std::string& text);
