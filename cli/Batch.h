#pragma once

#include "BatchOp.h"

#include <istream>
#include <ostream>

// Answers one JSON request per input line with exactly one JSON line, in order.
void runBatch(const BatchOpTable& ops, std::istream& in, std::ostream& out);
