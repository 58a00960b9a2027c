#pragma once

#include "progression/SavedProgression.h"

#include "store/StoreLoad.h"

#include <nlohmann/json.hpp>

#include <istream>

#include <vector>

namespace zemtrio {

// The progressions file: {"schemaVersion": 2, "values": [...]}, newest first.
namespace SavedProgressionsFile {

inline constexpr int schemaVersion = 2;

nlohmann::json toJson(const std::vector<SavedProgression>& progressions);
// Reads the file streaming and salvages a damaged one as StoreListReader does; StoreDecoding's progressions for a
// file that is JSON.
StoreLoad<std::vector<SavedProgression>> read(std::istream& in);
// Both keys are required; the version is read but not acted on. One unreadable progression fails the whole
// file with DecodingError.
std::vector<SavedProgression> fromJson(const nlohmann::json& value);

} // namespace SavedProgressionsFile

} // namespace zemtrio
