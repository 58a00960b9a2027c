/*
 * Converts a chord step to and from its stored JSON object, leaving the checks of input to the
 * JsonCoding readers.
 */
#include "progression/ProgressionStep.h"

#include "progression/JsonCoding.h"

namespace zemtrio {

nlohmann::json progressionStepToJson(const ProgressionStep& step) {
  nlohmann::json object = {{"id", step.id.text()}, {"name", step.name}};
  if (step.roman) object["roman"] = *step.roman;
  // A voicing that is present but empty is still written, so it reads back as present.
  if (step.voicingMIDIs) object["voicingMIDIs"] = *step.voicingMIDIs;
  return object;
}

ProgressionStep progressionStepFromJson(const nlohmann::json& value) {
  using namespace JsonCoding;
  requireObject(value, "step");
  ProgressionStep step;
  // Replaces the random id the new step was given, so a stored step keeps its identity.
  step.id = readUuid(require(value, "id"), "id");
  step.name = readString(require(value, "name"), "name");
  if (const Json* roman = optionalMember(value, "roman")) step.roman = readString(*roman, "roman");
  if (const Json* voicing = optionalMember(value, "voicingMIDIs"))
    step.voicingMIDIs = readIntList<int>(*voicing, "voicingMIDIs");
  return step;
}

} // namespace zemtrio
