#pragma once

#include <nlohmann/json.hpp>

#include <string>

// JSON text from outside the program (batch request lines, the loops file text of decodeLoops).
namespace UntrustedJson {

// Deeper values would overflow the stack of the library's recursive writers and comparisons.
constexpr int maximumDepth = 64;

// Throws UsageError, naming the text as `what`, for text that is not JSON or that nests objects and lists more
// than maximumDepth levels deep. Messages name the byte position and never quote the text.
nlohmann::json parse(const std::string& text, const std::string& what);

} // namespace UntrustedJson
