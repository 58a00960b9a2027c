#pragma once

// JSON forms of the progression records.

#include "codec/JsonCoding.h"

#include "progression/ProgressionPlaybackSnapshot.h"
#include "progression/ProgressionStep.h"
#include "progression/ProgressionTemplate.h"
#include "progression/SavedProgression.h"

#include <nlohmann/json.hpp>

namespace zemtrio {

// Stored form: {"id", "name"} required, {"roman", "voicingMIDIs"} optional.
nlohmann::json toJson(const ProgressionStep& step);
template <> ProgressionStep fromJson<ProgressionStep>(const nlohmann::json& value);

// Stored form: {"id", "name", "tonic", "mode", "steps", "updatedAt"}, all required; updatedAt in the store's
// date form ({"referenceSeconds": x} when written; any of the three stored date forms when read).
nlohmann::json toJson(const SavedProgression& progression);
template <> SavedProgression fromJson<SavedProgression>(const nlohmann::json& value);

// Stored form: {"id", "name", "roman", "mode", "degrees"}, all required.
nlohmann::json toJson(const ProgressionTemplate& progressionTemplate);
template <> ProgressionTemplate fromJson<ProgressionTemplate>(const nlohmann::json& value);

// The field names as keys, all required when reading: steps and key in their stored forms, enumerations as raw
// texts, seed as an exact unsigned 64-bit integer.
nlohmann::json toJson(const ProgressionPlaybackSnapshot& snapshot);
template <> ProgressionPlaybackSnapshot fromJson<ProgressionPlaybackSnapshot>(const nlohmann::json& value);

} // namespace zemtrio
