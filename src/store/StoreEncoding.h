#pragma once

#include "looper/SavedLoop.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zemtrio {

// How the store writes its files: pretty-printed with two spaces, keys sorted (nlohmann's objects are ordered
// maps). A number that is not finite throws the store's encoding error: nlohmann would write it as null, which
// would make the whole file unreadable.
namespace StoreEncoding {

std::string text(const nlohmann::json& value);

// The loops file, the same bytes as text(LoopJson::envelopeToJson(loops)), handed to `write` loop by loop so
// that no document or text of the whole file is made.
void writeLoops(const std::vector<SavedLoop>& loops, const std::function<void(std::string_view)>& write);

} // namespace StoreEncoding

} // namespace zemtrio
