#pragma once

#include "progression/Date.h"
#include "progression/DecodingError.h"
#include "progression/Uuid.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zemtrio {

// Strict reading and writing of stored records. Every reader throws DecodingError naming the key.
namespace JsonCoding {

using Json = nlohmann::json;

// Deeper documents are refused: no record of ours nests near this, and deeper values would overflow the stack
// of the library's recursive writers and comparisons.
inline constexpr int deepestNesting = 64;

// Parses a whole JSON text from outside the program; throws DecodingError for text that is not JSON (naming
// the byte, never quoting the text), that holds a number beyond a double's range, or that nests objects and
// lists deeper than deepestNesting. The messages read after a name of the text ("the request line is not JSON").
Json parse(std::string_view text);

const Json& requireObject(const Json& value, const std::string& what);
const Json& require(const Json& object, const std::string& key);
// Absent or null gives nullptr.
const Json* optionalMember(const Json& object, const std::string& key);

std::string readString(const Json& value, const std::string& key);
bool readBool(const Json& value, const std::string& key);
double readDouble(const Json& value, const std::string& key);
std::int64_t readInt64(const Json& value, const std::string& key);
std::uint64_t readUInt64(const Json& value, const std::string& key);
Uuid readUuid(const Json& value, const std::string& key);
// The three stored forms: {"referenceSeconds": x}, a Unix time stamp, or ISO 8601 text.
Date readDate(const Json& value, const std::string& key);

// An integer that must fit the type exactly (a status of 300 does not fit an 8-bit field).
template <typename Int> Int readInt(const Json& value, const std::string& key) {
  static_assert(std::is_integral_v<Int>);
  if (value.is_number_unsigned()) {
    const auto wide = value.get<std::uint64_t>();
    if (wide <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return static_cast<Int>(wide);
  } else if (value.is_number_integer()) {
    const auto wide = value.get<std::int64_t>();
    if (wide >= static_cast<std::int64_t>(std::numeric_limits<Int>::min()) &&
        (wide < 0 || static_cast<std::uint64_t>(wide) <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max())))
      return static_cast<Int>(wide);
  }
  throw DecodingError("\"" + key + "\" is not a whole number in range");
}

template <typename Int> std::vector<Int> readIntList(const Json& value, const std::string& key) {
  if (!value.is_array()) throw DecodingError("\"" + key + "\" is not a list");
  std::vector<Int> result;
  result.reserve(value.size());
  for (const Json& element : value) result.push_back(readInt<Int>(element, key));
  return result;
}

Json writeDate(const Date& date);

} // namespace JsonCoding

} // namespace zemtrio
