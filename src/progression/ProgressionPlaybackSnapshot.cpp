/*
 * Writes a complete playback setup to JSON and reads it back, passing steps and key to their own
 * converters. The two functions must agree on key names and value forms. Since each key is
 * required when reading, a field added to both makes JSON stored without it unreadable.
 */
#include "progression/ProgressionPlaybackSnapshot.h"

#include "progression/JsonCoding.h"
#include "progression/KeyStateJson.h"

#include <string>

namespace zemtrio {

nlohmann::json progressionPlaybackSnapshotToJson(const ProgressionPlaybackSnapshot& snapshot) {
  // Starting from an explicit array makes an empty progression "[]"; a default json value would be
  // written as null.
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
  // The shape is checked before any lookup. Fields are then read in a fixed order, so when several
  // are bad, the earliest one read decides the error.
  requireObject(value, "snapshot");
  ProgressionPlaybackSnapshot snapshot;
  const Json& steps = readList(require(value, "steps"), "steps");
  snapshot.steps.reserve(steps.size());
  // Step order is kept, and one bad step fails the whole snapshot instead of being skipped.
  for (const Json& step : steps) snapshot.steps.push_back(progressionStepFromJson(step));
  snapshot.key = keyStateFromJson(require(value, "key"));
  snapshot.bpm = readDouble(require(value, "bpm"), "bpm");
  snapshot.style = readEnum(require(value, "style"), "style", pianoPlayStyleTexts);
  snapshot.accompaniment = readBool(require(value, "accompaniment"), "accompaniment");
  snapshot.melody = readBool(require(value, "melody"), "melody");
  snapshot.difficulty = readEnum(require(value, "difficulty"), "difficulty", difficultyTexts);
  snapshot.soloLoop = readEnum(require(value, "soloLoop"), "soloLoop", soloLoopTexts);
  snapshot.seed = readUInt64(require(value, "seed"), "seed");
  snapshot.instrument = readEnum(require(value, "instrument"), "instrument", instrumentTexts);
  snapshot.ukuleleStyle = readEnum(require(value, "ukuleleStyle"), "ukuleleStyle", ukuleleStyleTexts);
  return snapshot;
}

} // namespace zemtrio
