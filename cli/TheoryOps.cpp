// Batch operations of the "Theory" table of CLI.md: one per theory operation, arguments by the
// engine's names, results in the listed shapes.

#include "Groups.h"
#include "JsonArgs.h"
#include "TheoryJson.h"
#include "UsageError.h"

#include "progression/KeyStateJson.h"
#include "theory/ChordEngine.h"
#include "theory/KeyEngine.h"
#include "theory/NoteNaming.h"
#include "theory/SuggestionEngine.h"
#include "theory/Ukulele.h"
#include "theory/VoiceLeading.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

UsageError wrongType(const std::string& key, const char* expected) {
  return UsageError("\"" + key + "\" must be " + expected);
}

std::optional<int> asInt(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto wide = value.get<std::uint64_t>();
    if (wide <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(wide);
  } else if (value.is_number_integer()) {
    const auto wide = value.get<std::int64_t>();
    if (wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max())
      return static_cast<int>(wide);
  }
  return std::nullopt;
}

std::vector<int> readIntList(const Json& value, const std::string& key) {
  if (!value.is_array()) throw wrongType(key, "a list of 32-bit integers");
  std::vector<int> result;
  result.reserve(value.size());
  for (const Json& element : value) {
    const auto number = asInt(element);
    if (!number) throw wrongType(key, "a list of 32-bit integers");
    result.push_back(*number);
  }
  return result;
}

std::vector<int> intList(const Json& request, const std::string& key) {
  return readIntList(JsonArgs::required(request, key), key);
}

std::vector<std::string> textList(const Json& request, const char* key) {
  const Json& value = JsonArgs::required(request, key);
  if (!value.is_array()) throw wrongType(key, "a list of texts");
  std::vector<std::string> result;
  result.reserve(value.size());
  for (const Json& element : value) {
    if (!element.is_string()) throw wrongType(key, "a list of texts");
    result.push_back(element.get<std::string>());
  }
  return result;
}

KeyMode mode(const Json& request, const char* key = "mode") {
  const auto found = keyModeFromString(JsonArgs::text(request, key));
  if (!found) throw wrongType(key, "\"major\" or \"minor\"");
  return *found;
}

KeyState keyState(const Json& request, const char* key = "key") {
  try {
    return keyStateFromJson(JsonArgs::required(request, key));
  } catch (const UsageError&) {
    throw;
  } catch (const std::exception& error) {
    throw UsageError("\"" + std::string(key) + "\": " + error.what());
  }
}

// Degree indices outside 0-6 are a precondition violation of romanName and chordName: refuse them here.
int degreeIndex(const Json& request) {
  const int degree = JsonArgs::integer(request, "degree");
  if (degree < 0 || degree > 6) throw UsageError("\"degree\" must be a degree index 0-6");
  return degree;
}

Json optionalText(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }
Json optionalInt(const std::optional<int>& value) { return value ? Json(*value) : Json(nullptr); }

Json spellOp(const Json& request) {
  return NoteNaming::spell(JsonArgs::integer(request, "pitchClass"), JsonArgs::text(request, "keyTonic"));
}

Json pitchClassOp(const Json& request) {
  return optionalInt(NoteNaming::pitchClass(JsonArgs::text(request, "noteName")));
}

Json isBlackKeyOp(const Json& request) { return NoteNaming::isBlackKey(JsonArgs::integer(request, "midi")); }

Json detectOp(const Json& request) {
  const std::vector<int> midis = intList(request, "midis");
  const std::string keyTonic = JsonArgs::text(request, "keyTonic");
  const bool ignoreBass = JsonArgs::boolean(request, "ignoreBass");
  return TheoryJson::detectedChord(ChordEngine::detect(midis, keyTonic, ignoreBass));
}

Json parseOp(const Json& request) {
  const auto parsed = ChordEngine::parse(JsonArgs::text(request, "name"));
  return parsed ? TheoryJson::parsedChordName(*parsed) : Json(nullptr);
}

Json pitchClassesOp(const Json& request) { return ChordEngine::pitchClasses(JsonArgs::text(request, "name")); }

Json midiVoicingOp(const Json& request) {
  return ChordEngine::midiVoicing(JsonArgs::text(request, "name"), JsonArgs::integer(request, "around"));
}

Json transposeOp(const Json& request) {
  return ChordEngine::transpose(JsonArgs::text(request, "name"), JsonArgs::integer(request, "semitones"),
                                JsonArgs::optionalBoolean(request, "preferFlats"));
}

Json inferOp(const Json& request) {
  const auto name = JsonArgs::optionalText(request, "name");
  return keyStateToJson(name ? KeyEngine::infer(std::string_view(*name)) : KeyEngine::infer(std::nullopt));
}

Json bestKeyOp(const Json& request) { return keyStateToJson(KeyEngine::bestKey(textList(request, "names"))); }

Json degreeOp(const Json& request) {
  return optionalInt(
      SuggestionEngine::degree(JsonArgs::text(request, "name"), JsonArgs::integer(request, "tonic"), mode(request)));
}

Json romanNameOp(const Json& request) {
  const KeyMode keyMode = mode(request);
  return SuggestionEngine::romanName(keyMode, degreeIndex(request));
}

Json scaleDegreeLabelOp(const Json& request) {
  const int midi = JsonArgs::integer(request, "midi");
  return optionalText(SuggestionEngine::scaleDegreeLabel(midi, keyState(request)));
}

Json suggestionsOp(const Json& request) {
  const std::vector<std::string> names = textList(request, "names");
  const KeyState key = keyState(request);
  const int limit = JsonArgs::integer(request, "limit");
  if (limit < 0) throw UsageError("\"limit\" must not be negative");
  Json result = Json::array();
  for (const Suggestion& suggestion : SuggestionEngine::suggestions(names, key, limit))
    result.push_back(TheoryJson::suggestion(suggestion));
  return result;
}

Json chordNameOp(const Json& request) {
  const int tonic = JsonArgs::integer(request, "tonic");
  const KeyMode keyMode = mode(request);
  const int degree = degreeIndex(request);
  return SuggestionEngine::chordName(tonic, keyMode, degree, JsonArgs::text(request, "spellingKey"));
}

Json templateRunOp(const Json& request) {
  const std::vector<int> degrees = intList(request, "degrees");
  const int candidate = JsonArgs::integer(request, "candidate");
  return SuggestionEngine::templateRun(degrees, candidate, SuggestionEngine::templates(mode(request, "templates")));
}

Json voiceOp(const Json& request) {
  const std::vector<int> pitchClasses = intList(request, "pitchClasses");
  std::optional<std::vector<int>> after;
  if (const Json* value = JsonArgs::optional(request, "after")) after = readIntList(*value, "after");
  return VoiceLeading::voice(pitchClasses, after);
}

Json fingeringOp(const Json& request) { return TheoryJson::frets(Ukulele::fingering(JsonArgs::text(request, "name"))); }

Json fingeringMIDIsOp(const Json& request) { return Ukulele::fingeringMIDIs(JsonArgs::text(request, "name")); }

Json ringingMIDIsOp(const Json& request) {
  const Json& value = JsonArgs::required(request, "frets");
  if (!value.is_array() || value.size() != 4) throw wrongType("frets", "a list of 4 (integer or null)");
  Ukulele::Frets frets;
  for (std::size_t s = 0; s < 4; ++s) {
    if (value[s].is_null()) continue;
    frets[s] = asInt(value[s]);
    if (!frets[s]) throw wrongType("frets", "a list of 4 (integer or null)");
  }
  return Ukulele::ringingMIDIs(frets);
}

Json placeNoteOp(const Json& request) {
  const auto cell = Ukulele::place(JsonArgs::integer(request, "midi"));
  return cell ? TheoryJson::cell(*cell) : Json(nullptr);
}

} // namespace

void addTheoryOps(BatchOpTable& ops) {
  ops["spell"] = {{"pitchClass", "keyTonic"}, spellOp};
  ops["pitchClass"] = {{"noteName"}, pitchClassOp};
  ops["isBlackKey"] = {{"midi"}, isBlackKeyOp};

  ops["detect"] = {{"midis", "keyTonic", "ignoreBass"}, detectOp};
  ops["parse"] = {{"name"}, parseOp};
  ops["pitchClasses"] = {{"name"}, pitchClassesOp};
  ops["midiVoicing"] = {{"name", "around"}, midiVoicingOp};
  ops["transpose"] = {{"name", "semitones", "preferFlats"}, transposeOp};

  ops["infer"] = {{"name"}, inferOp};
  ops["bestKey"] = {{"names"}, bestKeyOp};
  ops["degree"] = {{"name", "tonic", "mode"}, degreeOp};
  ops["romanName"] = {{"mode", "degree"}, romanNameOp};
  ops["scaleDegreeLabel"] = {{"midi", "key"}, scaleDegreeLabelOp};

  ops["suggestions"] = {{"names", "key", "limit"}, suggestionsOp};
  ops["chordName"] = {{"tonic", "mode", "degree", "spellingKey"}, chordNameOp};
  ops["templateRun"] = {{"degrees", "candidate", "templates"}, templateRunOp};
  ops["voice"] = {{"pitchClasses", "after"}, voiceOp};

  ops["fingering"] = {{"name"}, fingeringOp};
  ops["fingeringMIDIs"] = {{"name"}, fingeringMIDIsOp};
  ops["ringingMIDIs"] = {{"frets"}, ringingMIDIsOp};
  ops["placeNote"] = {{"midi"}, placeNoteOp};
}

} // namespace zemtrio
