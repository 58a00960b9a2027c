/*
 * Declares one writer overload and one reader specialisation for each loop record, so that code
 * handling lists of records can choose the conversion by the record's type.
 */
#pragma once

// JSON forms of the loop records: a loop and its parts.

#include "codec/JsonCoding.h"

#include "loops/AnalyzedChordSegment.h"
#include "loops/AudioStemReference.h"
#include "loops/LoopLayer.h"
#include "loops/SavedLoop.h"
#include "loops/TimedMIDIEvent.h"

#include <nlohmann/json.hpp>

namespace zemtrio {

nlohmann::json toJson(const TimedMIDIEvent& event);
nlohmann::json toJson(const LoopLayer& layer);
nlohmann::json toJson(const AnalyzedChordSegment& segment);
nlohmann::json toJson(const AudioStemReference& stem);
nlohmann::json toJson(const SavedLoop& loop);

// A specialisation has to be declared before the first use that would instantiate the template for
// its type, so code that reads these records needs this header.
template <> TimedMIDIEvent fromJson<TimedMIDIEvent>(const nlohmann::json& value);
template <> LoopLayer fromJson<LoopLayer>(const nlohmann::json& value);
template <> AnalyzedChordSegment fromJson<AnalyzedChordSegment>(const nlohmann::json& value);
template <> AudioStemReference fromJson<AudioStemReference>(const nlohmann::json& value);
template <> SavedLoop fromJson<SavedLoop>(const nlohmann::json& value);

} // namespace zemtrio
