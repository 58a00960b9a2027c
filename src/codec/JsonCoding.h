#pragma once

#include "codec/DecodingError.h"
#include "core/Date.h"
#include "core/EnumTable.h"
#include "core/Uuid.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zemtrio {

// Every record has one JSON form, written by an overload of `toJson(const Record&)` and read strictly by
// `fromJson<Record>(value)`, both declared in the codec header of the record's folder (ProgressionJson.h,
// LoopJson.h, TheoryJson.h; the settings, which sit above the codec, in store/AppSettingsJson.h). Writing leaves
// absent optionals out; reading treats null as absent, ignores unknown keys and throws DecodingError naming the key
// it cannot read.
template <typename Record> Record fromJson(const nlohmann::json& value) = delete;

// Strict reading and writing of the values inside records. Every reader throws DecodingError naming the key.
namespace JsonCoding {

using Json = nlohmann::json;

// Deeper documents are refused: no record of ours nests near this, and deeper values would overflow the stack
// of the library's recursive writers and comparisons.
inline constexpr int deepestNesting = 64;

// Parses a whole JSON text from outside the program; throws DecodingError for text that is not JSON (naming
// the byte, never quoting the text), that holds a number beyond a double's range, or that nests objects and
// lists deeper than deepestNesting. The messages read after a name of the text ("the request line is not JSON").
Json parse(std::string_view text);

// The one wording of a refusal: "\"key\" must be <expected>".
DecodingError mismatch(const std::string& key, const std::string& expected);

const Json& requireObject(const Json& value, const std::string& what);
const Json& require(const Json& object, const std::string& key);
// Absent or null gives nullptr.
const Json* optionalMember(const Json& object, const std::string& key);

std::string readString(const Json& value, const std::string& key);
// The value itself, when it is a list.
const Json& readList(const Json& value, const std::string& key);
std::vector<std::string> readStringList(const Json& value, const std::string& key);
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
  throw mismatch(key, "a whole number from " + std::to_string(std::numeric_limits<Int>::min() + 0) + " to " +
                          std::to_string(std::numeric_limits<Int>::max() + 0));
}

template <typename Int> std::vector<Int> readIntList(const Json& value, const std::string& key) {
  std::vector<Int> result;
  result.reserve(readList(value, key).size());
  for (const Json& element : value) result.push_back(readInt<Int>(element, key));
  return result;
}

// One of the enumeration's raw texts; the refusal lists them (never the text read).
template <typename Enum, std::size_t Count>
Enum readEnum(const Json& value, const std::string& key, const EnumTable<Enum, Count>& table) {
  if (const auto found = table.parse(readString(value, key))) return *found;
  throw mismatch(key, "one of " + table.listing());
}

// A list of records, each read by fromJson; one unreadable element fails the whole list.
template <typename Record> std::vector<Record> readRecords(const Json& value, const std::string& key) {
  std::vector<Record> result;
  result.reserve(readList(value, key).size());
  for (const Json& element : value) result.push_back(fromJson<Record>(element));
  return result;
}

// A list of records, each written by toJson.
template <typename Record> Json writeRecords(const std::vector<Record>& records) {
  Json result = Json::array();
  for (const Record& record : records) result.push_back(toJson(record));
  return result;
}

Json writeDate(const Date& date);

// A key or name taken from outside, as an error message may show it: quoted when short and printable, otherwise a
// placeholder (a message never echoes what a caller sent at length).
std::string shownKey(const std::string& key);

} // namespace JsonCoding

} // namespace zemtrio
