/*
 * Looks up a request's arguments by key and hands the found value to a JsonCoding reader. The
 * typed readers go through read or readOptional, which turn a DecodingError into a UsageError by
 * way of refusal. Nothing is cached or changed, so arguments can be read in any order.
 */
#include "JsonArgs.h"

#include "codec/JsonCoding.h"

namespace zemtrio {

namespace JsonArgs {

// Only absence is refused here: a key holding null is returned, and the reader decides about it.
// The reference points into `request`, which must outlive it.
const nlohmann::json& required(const nlohmann::json& request, const std::string& key) {
  auto found = request.find(key);
  if (found == request.end()) throw UsageError("missing \"" + key + "\"");
  return *found;
}

// The pointer refers into `request`, so it lasts no longer than that object.
const nlohmann::json* optional(const nlohmann::json& request, const std::string& key) {
  auto found = request.find(key);
  if (found == request.end() || found->is_null()) return nullptr;
  return &*found;
}

UsageError refusal(const std::string& key, const DecodingError& error) {
  // The closing quote is part of the match: for key "bar", a message starting with "bars" still
  // gets the "bar": prefix.
  const std::string named = "\"" + key + "\"";
  const std::string message = error.what();
  return UsageError(message.starts_with(named) ? message : named + ": " + message);
}

int integer(const nlohmann::json& request, const std::string& key) {
  return read(request, key, [&](const nlohmann::json& value) { return JsonCoding::readInt<int>(value, key); });
}

std::uint64_t unsignedInteger(const nlohmann::json& request, const std::string& key) {
  return read(request, key, [&](const nlohmann::json& value) { return JsonCoding::readUInt64(value, key); });
}

double number(const nlohmann::json& request, const std::string& key) {
  return read(request, key, [&](const nlohmann::json& value) { return JsonCoding::readDouble(value, key); });
}

bool boolean(const nlohmann::json& request, const std::string& key) {
  return read(request, key, [&](const nlohmann::json& value) { return JsonCoding::readBool(value, key); });
}

std::string text(const nlohmann::json& request, const std::string& key) {
  return read(request, key, [&](const nlohmann::json& value) { return JsonCoding::readString(value, key); });
}

std::optional<std::string> optionalText(const nlohmann::json& request, const std::string& key) {
  return readOptional(request, key, [&](const nlohmann::json& value) { return JsonCoding::readString(value, key); });
}

std::optional<bool> optionalBoolean(const nlohmann::json& request, const std::string& key) {
  return readOptional(request, key, [&](const nlohmann::json& value) { return JsonCoding::readBool(value, key); });
}

TheoryRules theoryRules(const nlohmann::json& request) {
  // A value that is present but not a boolean is refused rather than taken as false.
  return optionalBoolean(request, "strict").value_or(false) ? TheoryRules::strict : TheoryRules::standard;
}

std::vector<int> integerList(const nlohmann::json& request, const std::string& key) {
  return read(request, key, [&](const nlohmann::json& value) { return JsonCoding::readIntList<int>(value, key); });
}

std::vector<std::string> textList(const nlohmann::json& request, const std::string& key) {
  return read(request, key, [&](const nlohmann::json& value) { return JsonCoding::readStringList(value, key); });
}

const nlohmann::json& list(const nlohmann::json& request, const std::string& key) {
  return read(request, key,
              [&](const nlohmann::json& value) -> const nlohmann::json& { return JsonCoding::readList(value, key); });
}

} // namespace JsonArgs

} // namespace zemtrio
