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

} // namespace

void addTheoryOps(BatchOpTable& ops) {
  ops["spell"] = [](const Json& request) -> Json {
    return NoteNaming::spell(JsonArgs::integer(request, "pitchClass"), JsonArgs::text(request, "keyTonic"));
  };
  ops["pitchClass"] = [](const Json& request) -> Json {
    return optionalInt(NoteNaming::pitchClass(JsonArgs::text(request, "noteName")));
  };
  ops["isBlackKey"] = [](const Json& request) -> Json {
    return NoteNaming::isBlackKey(JsonArgs::integer(request, "midi"));
  };

  ops["detect"] = [](const Json& request) -> Json {
    const std::vector<int> midis = intList(request, "midis");
    const std::string keyTonic = JsonArgs::text(request, "keyTonic");
    const bool ignoreBass = JsonArgs::boolean(request, "ignoreBass");
    return TheoryJson::detectedChord(ChordEngine::detect(midis, keyTonic, ignoreBass));
  };
  ops["parse"] = [](const Json& request) -> Json {
    const auto parsed = ChordEngine::parse(JsonArgs::text(request, "name"));
    return parsed ? TheoryJson::parsedChordName(*parsed) : Json(nullptr);
  };
  ops["pitchClasses"] = [](const Json& request) -> Json {
    return ChordEngine::pitchClasses(JsonArgs::text(request, "name"));
  };
  ops["midiVoicing"] = [](const Json& request) -> Json {
    return ChordEngine::midiVoicing(JsonArgs::text(request, "name"), JsonArgs::integer(request, "around"));
  };
  ops["transpose"] = [](const Json& request) -> Json {
    return ChordEngine::transpose(JsonArgs::text(request, "name"), JsonArgs::integer(request, "semitones"),
                                  JsonArgs::optionalBoolean(request, "preferFlats"));
  };

  ops["infer"] = [](const Json& request) -> Json {
    const auto name = JsonArgs::optionalText(request, "name");
    return keyStateToJson(name ? KeyEngine::infer(std::string_view(*name)) : KeyEngine::infer(std::nullopt));
  };
  ops["bestKey"] = [](const Json& request) -> Json {
    return keyStateToJson(KeyEngine::bestKey(textList(request, "names")));
  };
  ops["degree"] = [](const Json& request) -> Json {
    return optionalInt(
        SuggestionEngine::degree(JsonArgs::text(request, "name"), JsonArgs::integer(request, "tonic"), mode(request)));
  };
  ops["romanName"] = [](const Json& request) -> Json {
    const KeyMode keyMode = mode(request);
    return SuggestionEngine::romanName(keyMode, degreeIndex(request));
  };
  ops["scaleDegreeLabel"] = [](const Json& request) -> Json {
    const int midi = JsonArgs::integer(request, "midi");
    return optionalText(SuggestionEngine::scaleDegreeLabel(midi, keyState(request)));
  };

  ops["suggestions"] = [](const Json& request) -> Json {
    const std::vector<std::string> names = textList(request, "names");
    const KeyState key = keyState(request);
    const int limit = JsonArgs::integer(request, "limit");
    if (limit < 0) throw UsageError("\"limit\" must not be negative");
    Json result = Json::array();
    for (const Suggestion& suggestion : SuggestionEngine::suggestions(names, key, limit))
      result.push_back(TheoryJson::suggestion(suggestion));
    return result;
  };
  ops["chordName"] = [](const Json& request) -> Json {
    const int tonic = JsonArgs::integer(request, "tonic");
    const KeyMode keyMode = mode(request);
    const int degree = degreeIndex(request);
    return SuggestionEngine::chordName(tonic, keyMode, degree, JsonArgs::text(request, "spellingKey"));
  };
  ops["templateRun"] = [](const Json& request) -> Json {
    const std::vector<int> degrees = intList(request, "degrees");
    const int candidate = JsonArgs::integer(request, "candidate");
    return SuggestionEngine::templateRun(degrees, candidate, SuggestionEngine::templates(mode(request, "templates")));
  };
  ops["voice"] = [](const Json& request) -> Json {
    const std::vector<int> pitchClasses = intList(request, "pitchClasses");
    std::optional<std::vector<int>> after;
    if (const Json* value = JsonArgs::optional(request, "after")) after = readIntList(*value, "after");
    return VoiceLeading::voice(pitchClasses, after);
  };

  ops["fingering"] = [](const Json& request) -> Json {
    return TheoryJson::frets(Ukulele::fingering(JsonArgs::text(request, "name")));
  };
  ops["fingeringMIDIs"] = [](const Json& request) -> Json {
    return Ukulele::fingeringMIDIs(JsonArgs::text(request, "name"));
  };
  ops["ringingMIDIs"] = [](const Json& request) -> Json {
    const Json& value = JsonArgs::required(request, "frets");
    if (!value.is_array() || value.size() != 4) throw wrongType("frets", "a list of 4 (integer or null)");
    Ukulele::Frets frets;
    for (std::size_t s = 0; s < 4; ++s) {
      if (value[s].is_null()) continue;
      frets[s] = asInt(value[s]);
      if (!frets[s]) throw wrongType("frets", "a list of 4 (integer or null)");
    }
    return Ukulele::ringingMIDIs(frets);
  };
  ops["placeNote"] = [](const Json& request) -> Json {
    const auto cell = Ukulele::place(JsonArgs::integer(request, "midi"));
    return cell ? TheoryJson::cell(*cell) : Json(nullptr);
  };
}
