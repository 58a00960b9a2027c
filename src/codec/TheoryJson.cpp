/*
 * Turns a key into JSON and reads keys and suggestions back. Each reader first checks that the
 * value is an object, then passes every field through require and a typed reader along with its
 * name.
 */
#include "codec/TheoryJson.h"

#include <string>

namespace zemtrio {

using namespace JsonCoding;

Json toJson(const KeyState& key) {
  return {{"tonic", key.tonic}, {"mode", std::string(toString(key.mode))}, {"locked", key.locked}};
}

template <> KeyState fromJson<KeyState>(const Json& value) {
  requireObject(value, "key");
  KeyState key;
  key.tonic = readString(require(value, "tonic"), "tonic");
  key.mode = readEnum(require(value, "mode"), "mode", keyModeTexts);
  key.locked = readBool(require(value, "locked"), "locked");
  return key;
}

template <> Suggestion fromJson<Suggestion>(const Json& value) {
  requireObject(value, "suggestion");
  return {readString(require(value, "name"), "name"), readString(require(value, "roman"), "roman")};
}

} // namespace zemtrio
