/*
 * Converts progression steps, saved progressions, templates and playback snapshots between structs
 * and nlohmann JSON, with a writer and a strict reader for each that must name the same keys. The
 * step pair is the shared building block: progressions and snapshots pass their step lists through
 * writeRecords and readRecords<ProgressionStep>. Each reader checks for an object first, then
 * fills a fresh local record key by key, so a helper that throws leaves the caller with no
 * half-filled record.
 */
#include "codec/ProgressionJson.h"

#include "codec/TheoryJson.h"

#include <string>

namespace zemtrio {

using namespace JsonCoding;

Json toJson(const ProgressionStep& step) {
  Json object = {{"id", step.id.text()}, {"name", step.name}};
  // An unset optional leaves its key out instead of storing null, so a step with neither optional
  // is written with just id and name.
  if (step.roman) object["roman"] = *step.roman;
  if (step.voicingMIDIs) object["voicingMIDIs"] = *step.voicingMIDIs;
  return object;
}

template <> ProgressionStep fromJson<ProgressionStep>(const Json& value) {
  requireObject(value, "step");
  ProgressionStep step;
  step.id = readUuid(require(value, "id"), "id");
  step.name = readString(require(value, "name"), "name");
  if (const Json* roman = optionalMember(value, "roman")) step.roman = readString(*roman, "roman");
  // The notes are taken as plain integers with no MIDI range check here; StoreDecoding's readStep
  // applies the 0-127 limit afterwards.
  if (const Json* voicing = optionalMember(value, "voicingMIDIs"))
    step.voicingMIDIs = readIntList<int>(*voicing, "voicingMIDIs");
  return step;
}

Json toJson(const SavedProgression& progression) {
  // Every inner pair starts with a string, which is what makes nlohmann build an object; one entry
  // of another shape would turn the whole list into an array.
  return {{"id", progression.id.text()},
          {"name", progression.name},
          {"tonic", progression.tonic},
          {"mode", std::string(toString(progression.mode))},
          {"steps", writeRecords(progression.steps)},
          {"updatedAt", writeDate(progression.updatedAt)}};
}

template <> SavedProgression fromJson<SavedProgression>(const Json& value) {
  requireObject(value, "progression");
  SavedProgression progression;
  progression.id = readUuid(require(value, "id"), "id");
  progression.name = readString(require(value, "name"), "name");
  progression.tonic = readString(require(value, "tonic"), "tonic");
  // The text is matched against keyModeTexts, so whatever toString writes for a mode must stand in
  // that table for the record to load again.
  progression.mode = readEnum(require(value, "mode"), "mode", keyModeTexts);
  // Strict: one bad step fails the whole progression. StoreDecoding::progression avoids this by
  // passing an empty list here and reading the steps itself.
  progression.steps = readRecords<ProgressionStep>(require(value, "steps"), "steps");
  progression.updatedAt = readDate(require(value, "updatedAt"), "updatedAt");
  return progression;
}

Json toJson(const ProgressionTemplate& progressionTemplate) {
  return {{"id", progressionTemplate.id},
          {"name", progressionTemplate.name},
          {"roman", progressionTemplate.roman},
          {"mode", std::string(toString(progressionTemplate.mode))},
          {"degrees", progressionTemplate.degrees}};
}

template <> ProgressionTemplate fromJson<ProgressionTemplate>(const Json& value) {
  requireObject(value, "template");
  ProgressionTemplate result;
  result.id = readString(require(value, "id"), "id");
  result.name = readString(require(value, "name"), "name");
  result.roman = readString(require(value, "roman"), "roman");
  result.mode = readEnum(require(value, "mode"), "mode", keyModeTexts);
  // Order and repeats matter to a list of degrees, and no range is checked here.
  result.degrees = readIntList<int>(require(value, "degrees"), "degrees");
  return result;
}

Json toJson(const ProgressionPlaybackSnapshot& snapshot) {
  return {{"steps", writeRecords(snapshot.steps)},
          {"key", toJson(snapshot.key)},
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

template <> ProgressionPlaybackSnapshot fromJson<ProgressionPlaybackSnapshot>(const Json& value) {
  requireObject(value, "snapshot");
  ProgressionPlaybackSnapshot snapshot;
  snapshot.steps = readRecords<ProgressionStep>(require(value, "steps"), "steps");
  snapshot.key = fromJson<KeyState>(require(value, "key"));
  snapshot.bpm = readDouble(require(value, "bpm"), "bpm");
  snapshot.style = readEnum(require(value, "style"), "style", pianoPlayStyleTexts);
  snapshot.accompaniment = readBool(require(value, "accompaniment"), "accompaniment");
  snapshot.melody = readBool(require(value, "melody"), "melody");
  snapshot.difficulty = readEnum(require(value, "difficulty"), "difficulty", difficultyTexts);
  snapshot.soloLoop = readEnum(require(value, "soloLoop"), "soloLoop", soloLoopTexts);
  // Read as an integer, not through a double, which holds whole numbers exactly only up to 2^53:
  // 9007199254740993 would come back as 9007199254740992.
  snapshot.seed = readUInt64(require(value, "seed"), "seed");
  snapshot.instrument = readEnum(require(value, "instrument"), "instrument", instrumentTexts);
  snapshot.ukuleleStyle = readEnum(require(value, "ukuleleStyle"), "ukuleleStyle", ukuleleStyleTexts);
  return snapshot;
}

} // namespace zemtrio
