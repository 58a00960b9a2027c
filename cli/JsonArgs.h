#pragma once

#include "UsageError.h"

#include "codec/DecodingError.h"
#include "core/EnumTable.h"
#include "theory/TheoryRules.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// Typed access to the arguments of a batch request, through the records' own readers (JsonCoding): one wording
// for every refusal. A missing or unreadable argument throws UsageError.
namespace JsonArgs {

const nlohmann::json& required(const nlohmann::json& request, const std::string& key);
// Absent or null gives nothing.
const nlohmann::json* optional(const nlohmann::json& request, const std::string& key);

// A record reader's refusal as bad usage of the argument `key`, which it names unless it already does.
UsageError refusal(const std::string& key, const DecodingError& error);

// The argument read by `read(value)` (any record reader); its DecodingError becomes a UsageError.
template <typename Read> decltype(auto) read(const nlohmann::json& request, const std::string& key, Read read) {
  const nlohmann::json& value = required(request, key);
  try {
    return read(value);
  } catch (const DecodingError& error) {
    throw refusal(key, error);
  }
}

// As read(), nothing when the argument is absent or null.
template <typename Read>
auto readOptional(const nlohmann::json& request, const std::string& key, Read read)
    -> std::optional<decltype(read(request))> {
  if (!optional(request, key)) return std::nullopt;
  return JsonArgs::read(request, key, read);
}

int integer(const nlohmann::json& request, const std::string& key);
// Exact: never through a double.
std::uint64_t unsignedInteger(const nlohmann::json& request, const std::string& key);
double number(const nlohmann::json& request, const std::string& key);
bool boolean(const nlohmann::json& request, const std::string& key);
std::string text(const nlohmann::json& request, const std::string& key);
std::optional<std::string> optionalText(const nlohmann::json& request, const std::string& key);
std::optional<bool> optionalBoolean(const nlohmann::json& request, const std::string& key);
std::vector<int> integerList(const nlohmann::json& request, const std::string& key);
std::vector<std::string> textList(const nlohmann::json& request, const std::string& key);
// The value itself, when it is a list.
const nlohmann::json& list(const nlohmann::json& request, const std::string& key);
// The optional "strict" argument of the naming ops: strict when true, standard when false, null or absent.
TheoryRules theoryRules(const nlohmann::json& request);

// One of the enumeration's raw texts; the refusal lists them.
template <typename Enum, std::size_t Count>
Enum enumeration(const nlohmann::json& request, const std::string& key, const EnumTable<Enum, Count>& table);

} // namespace JsonArgs

} // namespace zemtrio

#include "codec/JsonCoding.h"

template <typename Enum, std::size_t Count>
Enum zemtrio::JsonArgs::enumeration(const nlohmann::json& request, const std::string& key,
                                    const EnumTable<Enum, Count>& table) {
  return read(request, key, [&](const nlohmann::json& value) { return JsonCoding::readEnum(value, key, table); });
}
