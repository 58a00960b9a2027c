#include "progression/SavedProgression.h"

#include "progression/JsonCoding.h"

namespace zemtrio {

namespace {

KeyMode readMode(const nlohmann::json& value) {
  auto mode = keyModeFromString(JsonCoding::readString(value, "mode"));
  if (!mode) throw DecodingError("\"mode\" is not major or minor");
  return *mode;
}

} // namespace

nlohmann::json savedProgressionToJson(const SavedProgression& progression) {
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
  progression.mode = readMode(require(value, "mode"));
  const Json& steps = require(value, "steps");
  if (!steps.is_array()) throw DecodingError("\"steps\" is not a list");
  progression.steps.reserve(steps.size());
  for (const Json& step : steps) progression.steps.push_back(progressionStepFromJson(step));
  progression.updatedAt = readDate(require(value, "updatedAt"), "updatedAt");
  return progression;
}

} // namespace zemtrio
