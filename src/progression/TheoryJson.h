#pragma once

// JSON forms of the theory records in zemtrio-cli results and model sessions (keys are the record's field names).
// Templates so that people commands can print in field order (nlohmann::ordered_json) and batch results use
// nlohmann::json; both carry the same keys and values.

#include "progression/JsonCoding.h"

#include "theory/DetectedChord.h"
#include "theory/ParsedChordName.h"
#include "theory/Suggestion.h"
#include "theory/Ukulele.h"
#include "theory/UkuleleCell.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace zemtrio {

namespace TheoryJson {

template <typename Json = nlohmann::json> Json detectedChord(const DetectedChord& chord) {
  Json tones = Json::array();
  for (const ChordTone& tone : chord.tones) {
    Json item = Json::object();
    item["note"] = tone.note;
    item["role"] = tone.role;
    tones.push_back(std::move(item));
  }
  Json result = Json::object();
  result["name"] = chord.name;
  result["tonic"] = chord.tonic;
  result["quality"] = chord.quality;
  result["pitchClasses"] = chord.pitchClasses;
  result["tones"] = std::move(tones);
  return result;
}

template <typename Json = nlohmann::json> Json detectedChord(const std::optional<DetectedChord>& chord) {
  return chord ? detectedChord<Json>(*chord) : Json(nullptr);
}

// {root, rootName, suffix, bass}; bass is null when the name has none (or an unreadable one).
template <typename Json = nlohmann::json> Json parsedChordName(const ParsedChordName& parsed) {
  Json result = Json::object();
  result["root"] = parsed.root;
  result["rootName"] = parsed.rootName;
  result["suffix"] = parsed.suffix;
  result["bass"] = parsed.bass ? Json(*parsed.bass) : Json(nullptr);
  return result;
}

template <typename Json = nlohmann::json> Json suggestion(const Suggestion& value) {
  Json result = Json::object();
  result["name"] = value.name;
  result["roman"] = value.roman;
  return result;
}

// {name, roman}, both required; throws DecodingError naming what it cannot read.
inline Suggestion suggestionFromJson(const nlohmann::json& value) {
  JsonCoding::requireObject(value, "suggestion");
  return {JsonCoding::readString(JsonCoding::require(value, "name"), "name"),
          JsonCoding::readString(JsonCoding::require(value, "roman"), "roman")};
}

// Four entries in string order (A, E, C, G), each a fret or null.
template <typename Json = nlohmann::json> Json frets(const Ukulele::Frets& value) {
  Json result = Json::array();
  for (const auto& fret : value) result.push_back(fret ? Json(*fret) : Json(nullptr));
  return result;
}

template <typename Json = nlohmann::json> Json cell(const UkuleleCell& value) {
  Json result = Json::object();
  result["string"] = value.string;
  result["fret"] = value.fret;
  return result;
}

} // namespace TheoryJson

} // namespace zemtrio
