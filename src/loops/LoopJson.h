#pragma once

#include "loops/AnalyzedChordSegment.h"
#include "loops/AudioStemReference.h"
#include "loops/LoopLayer.h"
#include "loops/SavedLoop.h"
#include "loops/TimedMIDIEvent.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace zemtrio {

// The stored JSON form of loop records. Writing leaves absent optionals out; reading treats null as absent,
// ignores unknown keys and throws DecodingError on anything else it cannot read.
namespace LoopJson {

using Json = nlohmann::json;

Json toJson(const TimedMIDIEvent& event);
Json toJson(const LoopLayer& layer);
Json toJson(const AnalyzedChordSegment& segment);
Json toJson(const AudioStemReference& stem);
Json toJson(const SavedLoop& loop);

TimedMIDIEvent timedMIDIEventFromJson(const Json& value);
LoopLayer loopLayerFromJson(const Json& value);
AnalyzedChordSegment analyzedChordSegmentFromJson(const Json& value);
AudioStemReference audioStemReferenceFromJson(const Json& value);
SavedLoop savedLoopFromJson(const Json& value);

// A JSON array of records; one unreadable element fails the whole list.
template <typename Record> Json listToJson(const std::vector<Record>& records) {
  Json result = Json::array();
  for (const Record& record : records) result.push_back(toJson(record));
  return result;
}
std::vector<TimedMIDIEvent> timedMIDIEventsFromJson(const Json& value);
std::vector<LoopLayer> loopLayersFromJson(const Json& value);

// The loops file: {"schemaVersion": 2, "values": [...]}; both keys are required, the version is not acted on.
Json envelopeToJson(const std::vector<SavedLoop>& loops);
std::vector<SavedLoop> loopsFromEnvelope(const Json& value);

} // namespace LoopJson

} // namespace zemtrio
