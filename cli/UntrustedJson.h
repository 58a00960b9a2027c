#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace zemtrio {

// JSON text from outside the program (batch request lines, the loops file text of decodeLoops).
namespace UntrustedJson {

// JsonCoding::parse, with its refusals as UsageError naming the text as `what`.
nlohmann::json parse(const std::string& text, const std::string& what);

} // namespace UntrustedJson

} // namespace zemtrio
