/*
 * Turns a list of progressions into its versioned envelope and back, keeping the order.
 */
#include "store/SavedProgressionsFile.h"

#include "progression/JsonCoding.h"

namespace zemtrio {

namespace SavedProgressionsFile {

nlohmann::json toJson(const std::vector<SavedProgression>& progressions) {
  nlohmann::json values = nlohmann::json::array();
  for (const SavedProgression& progression : progressions) values.push_back(savedProgressionToJson(progression));
  // Braces holding only pairs that start with a string become a JSON object, not an array.
  return {{"schemaVersion", schemaVersion}, {"values", std::move(values)}};
}

std::vector<SavedProgression> fromJson(const nlohmann::json& value) {
  using namespace JsonCoding;
  requireObject(value, "progressions file");
  readInt<int>(require(value, "schemaVersion"), "schemaVersion");
  const Json& values = readList(require(value, "values"), "values");
  std::vector<SavedProgression> progressions;
  progressions.reserve(values.size());
  // An exception here leaves the function, so the progressions already read are discarded with it.
  for (const Json& element : values) progressions.push_back(savedProgressionFromJson(element));
  return progressions;
}

} // namespace SavedProgressionsFile

} // namespace zemtrio
