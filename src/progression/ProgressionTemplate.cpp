/*
 * Converts a progression template to and from its stored JSON object, with the mode kept as text
 * and the degrees as a list of integers.
 */
#include "progression/ProgressionTemplate.h"

#include "progression/JsonCoding.h"

namespace zemtrio {

nlohmann::json progressionTemplateToJson(const ProgressionTemplate& progressionTemplate) {
  return {{"id", progressionTemplate.id},
          {"name", progressionTemplate.name},
          {"roman", progressionTemplate.roman},
          {"mode", std::string(toString(progressionTemplate.mode))},
          {"degrees", progressionTemplate.degrees}};
}

ProgressionTemplate progressionTemplateFromJson(const nlohmann::json& value) {
  using namespace JsonCoding;
  requireObject(value, "template");
  ProgressionTemplate result;
  result.id = readString(require(value, "id"), "id");
  result.name = readString(require(value, "name"), "name");
  result.roman = readString(require(value, "roman"), "roman");
  result.mode = readEnum(require(value, "mode"), "mode", keyModeTexts);
  // The 0-6 range is not given to the reader; SuggestionEngine::realize enforces it by throwing
  // when the degrees become chords.
  result.degrees = readIntList<int>(require(value, "degrees"), "degrees");
  return result;
}

} // namespace zemtrio
