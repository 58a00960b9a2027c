#pragma once

#include "BatchOp.h"

#include <istream>
#include <ostream>

namespace zemtrio {

// Answers one JSON request per input line with exactly one JSON line, in order. Stops early only when `out`
// fails, which the caller then reports.
void runBatch(const BatchOpTable& ops, std::istream& in, std::ostream& out);

} // namespace zemtrio
