#pragma once

#include "codec/DecodedFile.h"
#include "progression/SavedProgression.h"

#include <nlohmann/json.hpp>

#include <istream>
#include <vector>

namespace zemtrio {

// The progressions file: {"schemaVersion": 2, "values": [...]}, newest first.
namespace SavedProgressionsFile {

inline constexpr int schemaVersion = 2;

nlohmann::json toJson(const std::vector<SavedProgression>& progressions);
// Both keys are required; the version is read but not acted on. One unreadable progression fails the whole
// file with DecodingError.
std::vector<SavedProgression> fromJson(const nlohmann::json& value);
// Reads the file streaming and salvages a damaged one as StoreListReader does; StoreDecoding's progressions for a
// file that is JSON.
DecodedFile<std::vector<SavedProgression>> read(std::istream& in);

} // namespace SavedProgressionsFile

} // namespace zemtrio
