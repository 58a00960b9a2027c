/*
 * Writes and reads the saved progressions envelope, with two ways in. fromJson takes a parsed
 * document and is strict, while read streams through StoreListReader and hands each record to
 * StoreDecoding::progression, which can drop bad steps and keep the rest.
 */
#include "codec/SavedProgressionsFile.h"

#include "codec/JsonCoding.h"
#include "codec/ProgressionJson.h"
#include "codec/StoreDecoding.h"
#include "codec/StoreListReader.h"

namespace zemtrio {

namespace SavedProgressionsFile {

using JsonCoding::Json;

Json toJson(const std::vector<SavedProgression>& progressions) {
  return {{"schemaVersion", schemaVersion}, {"values", JsonCoding::writeRecords(progressions)}};
}

std::vector<SavedProgression> fromJson(const Json& value) {
  using namespace JsonCoding;
  requireObject(value, "progressions file");
  readInt<int>(require(value, "schemaVersion"), "schemaVersion");
  return readRecords<SavedProgression>(require(value, "values"), "values");
}

DecodedFile<std::vector<SavedProgression>> read(std::istream& in) {
  using Reader = StoreListReader<SavedProgression>;
  // The start offset and depth go unused because each record is read once, as a small document,
  // and never read again from its start.
  const auto readRecord = [](JsonPullReader& reader, std::uint64_t, std::size_t, std::size_t& skipped) {
    return Reader::readAsDocument(reader, StoreDecoding::progression, skipped);
  };
  // Steps hold neither.
  return Reader(in,
                {readRecord, {"steps", "tonic"}, [](const Json& envelope) { StoreDecoding::progressions(envelope); }})
      .read();
}

} // namespace SavedProgressionsFile

} // namespace zemtrio
