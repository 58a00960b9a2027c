#include "JsonArgs.h"

#include "UsageError.h"

#include <algorithm>
#include <limits>

namespace zemtrio {

namespace JsonArgs {

namespace {

UsageError wrongType(const std::string& key, const char* expected) {
  return UsageError("\"" + key + "\" must be " + expected);
}

} // namespace

const nlohmann::json& required(const nlohmann::json& request, const std::string& key) {
  auto found = request.find(key);
  if (found == request.end()) throw UsageError("missing \"" + key + "\"");
  return *found;
}

const nlohmann::json* optional(const nlohmann::json& request, const std::string& key) {
  auto found = request.find(key);
  if (found == request.end() || found->is_null()) return nullptr;
  return &*found;
}

int integer(const nlohmann::json& request, const std::string& key) {
  const nlohmann::json& value = required(request, key);
  if (value.is_number_integer()) {
    const auto wide = value.get<std::int64_t>();
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t{std::numeric_limits<int>::max()})
      throw wrongType(key, "a 32-bit integer");
    if (wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max())
      return static_cast<int>(wide);
  }
  throw wrongType(key, "a 32-bit integer");
}

double number(const nlohmann::json& request, const std::string& key) {
  const nlohmann::json& value = required(request, key);
  if (!value.is_number()) throw wrongType(key, "a number");
  return value.get<double>();
}

bool boolean(const nlohmann::json& request, const std::string& key) {
  const nlohmann::json& value = required(request, key);
  if (!value.is_boolean()) throw wrongType(key, "true or false");
  return value.get<bool>();
}

std::string text(const nlohmann::json& request, const std::string& key) {
  const nlohmann::json& value = required(request, key);
  if (!value.is_string()) throw wrongType(key, "a text");
  return value.get<std::string>();
}

std::optional<std::string> optionalText(const nlohmann::json& request, const std::string& key) {
  const nlohmann::json* value = optional(request, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) throw wrongType(key, "a text or null");
  return value->get<std::string>();
}

std::optional<bool> optionalBoolean(const nlohmann::json& request, const std::string& key) {
  const nlohmann::json* value = optional(request, key);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) throw wrongType(key, "true, false or null");
  return value->get<bool>();
}

std::string shownKey(const std::string& key) {
  constexpr std::size_t longestShown = 40;
  const bool plain = std::all_of(key.begin(), key.end(), [](char c) { return c >= ' ' && c <= '~' && c != '"'; });
  if (key.empty() || key.size() > longestShown || !plain) return "(not shown: too long or unprintable)";
  return "\"" + key + "\"";
}

} // namespace JsonArgs

} // namespace zemtrio
