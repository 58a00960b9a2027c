#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace zemtrio {

// Typed access to the arguments of a batch request; a missing or wrong-typed argument throws UsageError.
namespace JsonArgs {

const nlohmann::json& required(const nlohmann::json& request, const std::string& key);
// Absent or null gives nothing.
const nlohmann::json* optional(const nlohmann::json& request, const std::string& key);

int integer(const nlohmann::json& request, const std::string& key);
double number(const nlohmann::json& request, const std::string& key);
bool boolean(const nlohmann::json& request, const std::string& key);
std::string text(const nlohmann::json& request, const std::string& key);
std::optional<std::string> optionalText(const nlohmann::json& request, const std::string& key);
std::optional<bool> optionalBoolean(const nlohmann::json& request, const std::string& key);

// A key taken from a request, as an error message may show it: quoted when short and printable, otherwise a
// placeholder (a message never echoes what a caller sent at length).
std::string shownKey(const std::string& key);

} // namespace JsonArgs

} // namespace zemtrio
