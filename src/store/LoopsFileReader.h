#pragma once

#include "looper/SavedLoop.h"

#include <istream>
#include <optional>
#include <vector>

namespace zemtrio {

// Reads a loops file streaming, loop by loop, with every event read straight into its record: a store of
// thousands of loops loads without a document of the whole file. It reads only files that load whole, to the
// loops StoreDecoding::loops gives for them; it gives nothing for any other (a fault anywhere, a record out of
// range, a repeated key, a read error), which the store then reads record by record to keep what it can.
namespace LoopsFileReader {

std::optional<std::vector<SavedLoop>> read(std::istream& in);

} // namespace LoopsFileReader

} // namespace zemtrio
