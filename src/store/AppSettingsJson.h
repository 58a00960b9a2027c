#pragma once

// The JSON form of the settings (settings.json), in the codec's convention: it lives beside its record, since the
// codec sits below the store.

#include "codec/JsonCoding.h"
#include "store/AppSettings.h"

#include <nlohmann/json.hpp>

namespace zemtrio {

// Every field under its own name; absent optionals are left out.
nlohmann::json toJson(const AppSettings& settings);
// All-or-nothing: a missing required field, a wrong type or an unknown raw value throws DecodingError, so the
// caller falls back to the complete defaults. The optional fields may be missing or null.
template <> AppSettings fromJson<AppSettings>(const nlohmann::json& value);

} // namespace zemtrio
