/*
 * Converts a named progression to and from its stored JSON object, leaving each chord to the step
 * conversion and the date to JsonCoding.
 */
#include "progression/SavedProgression.h"

#include "progression/JsonCoding.h"

namespace zemtrio {

nlohmann::json savedProgressionToJson(const SavedProgression& progression) {
  // Made an array explicitly: a default JSON value is null, and a progression without steps would
  // then be stored as null instead of an empty list.
  nlohmann::json steps = nlohmann::json::array();
  for (const ProgressionStep& step : progression.steps) steps.push_back(progressionStepToJson(step));
  return {{"id", progression.id.text()}, {"name", progression.name},
          {"tonic", progression.tonic},  {"mode", std::string(toString(progression.mode))},
          {"steps", std::move(steps)},   {"updatedAt", JsonCoding::writeDate(progression.updatedAt)}};
}

SavedProgression savedProgressionFromJson(const nlohmann::json& value) {
  using namespace JsonCoding;
  requireObject(value, "progression");
  SavedProgression progression;
  progression.id = readUuid(require(value, "id"), "id");
  progression.name = readString(require(value, "name"), "name");
  progression.tonic = readString(require(value, "tonic"), "tonic");
  progression.mode = readEnum(require(value, "mode"), "mode", keyModeTexts);
  const Json& steps = readList(require(value, "steps"), "steps");
  progression.steps.reserve(steps.size());
  // A step that cannot be read throws out of the whole conversion, so no progression with missing
  // chords is returned.
  for (const Json& step : steps) progression.steps.push_back(progressionStepFromJson(step));
  progression.updatedAt = readDate(require(value, "updatedAt"), "updatedAt");
  return progression;
}

} // namespace zemtrio
