/*
 * Converts saved progressions to and from a JSON envelope of a schema version and a list. read()
 * takes the stream record by record and has the envelope judged separately, while fromJson() takes
 * a whole document and lets the first fault throw, so it gives either the full list or nothing.
 */
#include "store/SavedProgressionsFile.h"

#include "progression/JsonCoding.h"
#include "store/StoreDecoding.h"
#include "store/StoreListReader.h"

namespace zemtrio {

namespace SavedProgressionsFile {

nlohmann::json toJson(const std::vector<SavedProgression>& progressions) {
  // Made an array explicitly, since a default json value would write an empty list as null instead
  // of [].
  nlohmann::json values = nlohmann::json::array();
  for (const SavedProgression& progression : progressions) values.push_back(savedProgressionToJson(progression));
  return {{"schemaVersion", schemaVersion}, {"values", std::move(values)}};
}

StoreLoad<std::vector<SavedProgression>> read(std::istream& in) {
  using Reader = StoreListReader<SavedProgression>;
  const auto readRecord = [](JsonPullReader& reader, std::uint64_t, std::size_t, std::size_t& skipped) {
    return Reader::readAsDocument(reader, StoreDecoding::progression, skipped);
  };
  const auto envelopeFault = [](const nlohmann::json& envelope) -> std::optional<std::string> {
    try {
      // Called for its exceptions alone; the decoded value is dropped.
      StoreDecoding::progressions(envelope);
    } catch (const DecodingError& error) {
      return error.what();
    } catch (const nlohmann::json::exception&) {
      return "the file does not hold what the store wrote";
    }
    return std::nullopt;
  };
  // Steps hold neither.
  return Reader(in, {readRecord, {"steps", "tonic"}, envelopeFault}).read();
}

std::vector<SavedProgression> fromJson(const nlohmann::json& value) {
  using namespace JsonCoding;
  requireObject(value, "progressions file");
  // The result is dropped as well: the call makes a missing or malformed version throw.
  readInt<int>(require(value, "schemaVersion"), "schemaVersion");
  const Json& values = readList(require(value, "values"), "values");
  std::vector<SavedProgression> progressions;
  progressions.reserve(values.size());
  for (const Json& element : values) progressions.push_back(savedProgressionFromJson(element));
  return progressions;
}

} // namespace SavedProgressionsFile

} // namespace zemtrio
