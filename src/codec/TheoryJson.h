#pragma once

// JSON forms of the theory values: the stored key, and the results of zemtrio-cli and model sessions (keys are the
// record's field names). The results are templates so that people commands can print in field order
// (nlohmann::ordered_json) and batch results use nlohmann::json; both carry the same keys and values.

#include "codec/JsonCoding.h"

#include "theory/DetectedChord.h"
#include "theory/KeyState.h"
#include "theory/ParsedChordName.h"
#include "theory/Suggestion.h"
#include "theory/Ukulele.h"
#include "theory/UkuleleCell.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace zemtrio {

// Stored form of a key: {"tonic", "mode", "locked"}, all required.
nlohmann::json toJson(const KeyState& key);
template <> KeyState fromJson<KeyState>(const nlohmann::json& value);

template <typename Document = nlohmann::json> Document toJson(const DetectedChord& chord) {
  Document tones = Document::array();
  for (const ChordTone& tone : chord.tones) {
    Document item = Document::object();
    item["note"] = tone.note;
    item["role"] = tone.role;
    tones.push_back(std::move(item));
  }
  Document result = Document::object();
  result["name"] = chord.name;
  result["tonic"] = chord.tonic;
  result["quality"] = chord.quality;
  result["pitchClasses"] = chord.pitchClasses;
  result["tones"] = std::move(tones);
  return result;
}

// Null when there is no chord.
template <typename Document = nlohmann::json> Document toJson(const std::optional<DetectedChord>& chord) {
  return chord ? toJson<Document>(*chord) : Document(nullptr);
}

// {root, rootName, suffix, bass}; bass is null when the name has none (or an unreadable one).
template <typename Document = nlohmann::json> Document toJson(const ParsedChordName& parsed) {
  Document result = Document::object();
  result["root"] = parsed.root;
  result["rootName"] = parsed.rootName;
  result["suffix"] = parsed.suffix;
  result["bass"] = parsed.bass ? Document(*parsed.bass) : Document(nullptr);
  return result;
}

template <typename Document = nlohmann::json> Document toJson(const Suggestion& value) {
  Document result = Document::object();
  result["name"] = value.name;
  result["roman"] = value.roman;
  return result;
}

// {name, roman}, both required.
template <> Suggestion fromJson<Suggestion>(const nlohmann::json& value);

// Four entries in string order (A, E, C, G), each a fret or null.
template <typename Document = nlohmann::json> Document toJson(const Ukulele::Frets& value) {
  Document result = Document::array();
  for (const auto& fret : value) result.push_back(fret ? Document(*fret) : Document(nullptr));
  return result;
}

template <typename Document = nlohmann::json> Document toJson(const UkuleleCell& value) {
  Document result = Document::object();
  result["string"] = value.string;
  result["fret"] = value.fret;
  return result;
}

} // namespace zemtrio
