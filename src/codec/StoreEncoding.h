#pragma once

#include "loops/SavedLoop.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zemtrio {

// How the store writes its files: pretty-printed with two spaces, keys sorted (nlohmann's objects are ordered
// maps). A number that is not finite, or text that is not UTF-8, throws EncodingError: nlohmann would write the
// number as null, which would make the whole file unreadable.
namespace StoreEncoding {

// The largest loops file the store writes: half of what it reads, so that whatever it wrote reads back whole.
inline constexpr std::uintmax_t largestLoopsFileBytes = std::uintmax_t{512} << 20;

std::string text(const nlohmann::json& value);

// The loops file, the same bytes as text(LoopsFile::toJson(loops)), handed to `write` in blocks as it is made,
// event by event, so that no document or text of the whole file or of one loop is made. Throws EncodingError
// before the first block when a loop holds more than LoopLimits::mostEvents events or the events alone would take
// more than largestLoopsFileBytes, and otherwise as soon as the text would grow past it; the caller then discards
// what it was handed.
void writeLoops(const std::vector<SavedLoop>& loops, const std::function<void(std::string_view)>& write);

} // namespace StoreEncoding

} // namespace zemtrio
