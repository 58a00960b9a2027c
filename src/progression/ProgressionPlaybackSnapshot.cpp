#include "progression/ProgressionPlaybackSnapshot.h"

#include "progression/JsonCoding.h"
#include "progression/KeyStateJson.h"

#include <string>

namespace zemtrio {

namespace {

template <typename Enum>
Enum readEnum(const nlohmann::json& object, const std::string& key,
              std::optional<Enum> (*fromString)(std::string_view)) {
  auto value = fromString(JsonCoding::readString(JsonCoding::require(object, key), key));
  // The stored text is not quoted: messages never echo what was read.
  if (!value) throw DecodingError("\"" + key + "\" names no case");
  return *value;
}

} // namespace

nlohmann::json progressionPlaybackSnapshotToJson(const ProgressionPlaybackSnapshot& snapshot) {
  nlohmann::json steps = nlohmann::json::array();
  for (const ProgressionStep& step : snapshot.steps) steps.push_back(progressionStepToJson(step));
  return {{"steps", std::move(steps)},
          {"key", keyStateToJson(snapshot.key)},
          {"bpm", snapshot.bpm},
          {"style", std::string(toString(snapshot.style))},
          {"accompaniment", snapshot.accompaniment},
          {"melody", snapshot.melody},
          {"difficulty", std::string(toString(snapshot.difficulty))},
          {"soloLoop", std::string(toString(snapshot.soloLoop))},
          {"seed", snapshot.seed},
          {"instrument", std::string(toString(snapshot.instrument))},
          {"ukuleleStyle", std::string(toString(snapshot.ukuleleStyle))}};
}

ProgressionPlaybackSnapshot progressionPlaybackSnapshotFromJson(const nlohmann::json& value) {
  using namespace JsonCoding;
  requireObject(value, "snapshot");
  ProgressionPlaybackSnapshot snapshot;
  const Json& steps = require(value, "steps");
  if (!steps.is_array()) throw DecodingError("\"steps\" is not a list");
  snapshot.steps.reserve(steps.size());
  for (const Json& step : steps) snapshot.steps.push_back(progressionStepFromJson(step));
  snapshot.key = keyStateFromJson(require(value, "key"));
  snapshot.bpm = readDouble(require(value, "bpm"), "bpm");
  snapshot.style = readEnum(value, "style", &pianoPlayStyleFromString);
  snapshot.accompaniment = readBool(require(value, "accompaniment"), "accompaniment");
  snapshot.melody = readBool(require(value, "melody"), "melody");
  snapshot.difficulty = readEnum(value, "difficulty", &difficultyFromString);
  snapshot.soloLoop = readEnum(value, "soloLoop", &soloLoopFromString);
  snapshot.seed = readUInt64(require(value, "seed"), "seed");
  snapshot.instrument = readEnum(value, "instrument", &instrumentFromString);
  snapshot.ukuleleStyle = readEnum(value, "ukuleleStyle", &ukuleleStyleFromString);
  return snapshot;
}

} // namespace zemtrio
