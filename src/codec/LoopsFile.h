#pragma once

#include "codec/DecodedFile.h"
#include "loops/SavedLoop.h"

#include <nlohmann/json.hpp>

#include <istream>
#include <vector>

namespace zemtrio {

// The loops file: {"schemaVersion": 2, "values": [...]}.
namespace LoopsFile {

inline constexpr int schemaVersion = 2;

nlohmann::json toJson(const std::vector<SavedLoop>& loops);
// Both keys are required; the version is read but not acted on. One unreadable loop fails the whole file with
// DecodingError.
std::vector<SavedLoop> fromJson(const nlohmann::json& value);

// Reads a loops file streaming, loop by loop, with every event read straight into its record: a store of
// thousands of loops loads without a document of the whole file. A loop that the fast reader does not take (a
// value out of range, a repeated key) is read again alone as StoreDecoding::loop reads it, so that a file that is
// JSON loads exactly as StoreDecoding::loops loads its document. Where the text itself is damaged (a flipped byte,
// a cut), the damaged loop is skipped and reading starts again at the next object that reads as a loop
// (StoreListReader), so that damage costs only the loops it falls in. `in` must be seekable; only what one loop
// holds is in memory at once. Throws nothing for the file's own faults; a read error leaves `in` bad.
DecodedFile<std::vector<SavedLoop>> read(std::istream& in);

} // namespace LoopsFile

} // namespace zemtrio
