#include "progression/KeyStateJson.h"

#include "progression/JsonCoding.h"

namespace zemtrio {

// An empty mode text or a missing key is never written: tonic, mode and locked go out together,
// because keyStateFromJson requires all three.
nlohmann::json keyStateToJson(const KeyState& key) {
  return {{"tonic", key.tonic}, {"mode", std::string(toString(key.mode))}, {"locked", key.locked}};
}

KeyState keyStateFromJson(const nlohmann::json& value) {
  using namespace JsonCoding;
  // The object check comes before any key lookup, so require is only reached with an object.
  requireObject(value, "key");
  KeyState key;
  key.tonic = readString(require(value, "tonic"), "tonic");
  key.mode = readEnum(require(value, "mode"), "mode", keyModeTexts);
  key.locked = readBool(require(value, "locked"), "locked");
  return key;
}

} // namespace zemtrio
