// Batch operations of the "Theory" table of CLI.md: one per theory operation, arguments by the
// engine's names, results in the listed shapes.

#include "Groups.h"
#include "JsonArgs.h"
#include "UsageError.h"

#include "codec/JsonCoding.h"
#include "codec/TheoryJson.h"
#include "theory/ChordEngine.h"
#include "theory/KeyEngine.h"
#include "theory/NoteNaming.h"
#include "theory/StrictSpelling.h"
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

// The field name is a parameter because templateRun carries its mode under "templates".
KeyMode mode(const Json& request, const char* key = "mode") {
  return JsonArgs::enumeration(request, key, keyModeTexts);
}

// fromJson is handed over as the reader, so a key is decoded by the codec and not here.
KeyState keyState(const Json& request, const char* key = "key") {
  return JsonArgs::read(request, key, fromJson<KeyState>);
}

// Degree indices outside 0-6 are a precondition violation of romanName and chordName: refuse them here.
int degreeIndex(const Json& request) {
  const int degree = JsonArgs::integer(request, "degree");
  if (degree < 0 || degree > 6) throw UsageError("\"degree\" must be a degree index 0-6");
  return degree;
}

// Both branches are wrapped in Json because the conditional needs one type. An absent value
// becomes null, which a client can tell from an empty text.
Json optionalText(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }
// Null keeps "no result" apart from 0, which is a valid pitch class and a valid degree index.
Json optionalInt(const std::optional<int>& value) { return value ? Json(*value) : Json(nullptr); }

// The two spellers take the same arguments, so "strict" only decides which of them answers.
Json spellOp(const Json& request) {
  const int pitchClass = JsonArgs::integer(request, "pitchClass");
  const std::string keyTonic = JsonArgs::text(request, "keyTonic");
  return JsonArgs::theoryRules(request) == TheoryRules::strict ? StrictSpelling::spell(pitchClass, keyTonic)
                                                               : NoteNaming::spell(pitchClass, keyTonic);
}

// A name that yields no pitch class gives null and not an error.
Json pitchClassOp(const Json& request) {
  return optionalInt(NoteNaming::pitchClass(JsonArgs::text(request, "noteName")));
}

Json isBlackKeyOp(const Json& request) { return NoteNaming::isBlackKey(JsonArgs::integer(request, "midi")); }

// Midis, key and bass flag go to the engine as they were read; "strict" picks the rules, as
// --strict does for the chord command.
Json detectOp(const Json& request) {
  const std::vector<int> midis = JsonArgs::integerList(request, "midis");
  const std::string keyTonic = JsonArgs::text(request, "keyTonic");
  const bool ignoreBass = JsonArgs::boolean(request, "ignoreBass");
  return toJson(ChordEngine::detect(midis, keyTonic, ignoreBass, JsonArgs::theoryRules(request)));
}

// A name that cannot be parsed is answered with null here, where the parse command reports a usage
// error.
Json parseOp(const Json& request) {
  const auto parsed = ChordEngine::parse(JsonArgs::text(request, "name"));
  return parsed ? toJson(*parsed) : Json(nullptr);
}

// The list turns into a JSON array by itself; with no pitch classes the answer is [].
Json pitchClassesOp(const Json& request) { return ChordEngine::pitchClasses(JsonArgs::text(request, "name")); }

Json midiVoicingOp(const Json& request) {
  return ChordEngine::midiVoicing(JsonArgs::text(request, "name"), JsonArgs::integer(request, "around"));
}

// preferFlats has three states: true, false, or absent, which leaves the choice to the engine as
// the transpose command does without --flats and --sharps.
Json transposeOp(const Json& request) {
  return ChordEngine::transpose(JsonArgs::text(request, "name"), JsonArgs::integer(request, "semitones"),
                                JsonArgs::optionalBoolean(request, "preferFlats"));
}

Json inferOp(const Json& request) {
  // The name may be left out. infer then gets nullopt, a case of its own, and not an empty name.
  const auto name = JsonArgs::optionalText(request, "name");
  const TheoryRules rules = JsonArgs::theoryRules(request);
  return toJson(name ? KeyEngine::infer(std::string_view(*name), rules) : KeyEngine::infer(std::nullopt, rules));
}

// Weighs all the names together, where infer looks at one.
Json bestKeyOp(const Json& request) {
  return toJson(KeyEngine::bestKey(JsonArgs::textList(request, "names"), JsonArgs::theoryRules(request)));
}

// The tonic is a number here, not a note name as in the operations that take "key".
Json degreeOp(const Json& request) {
  return optionalInt(
      SuggestionEngine::degree(JsonArgs::text(request, "name"), JsonArgs::integer(request, "tonic"), mode(request)));
}

Json romanNumeralOp(const Json& request) {
  // Held in a local so that it is read before the key. C++ leaves the order of call arguments
  // open, and with two bad fields either could be reported.
  const std::string name = JsonArgs::text(request, "name");
  return optionalText(SuggestionEngine::romanNumeral(name, keyState(request), JsonArgs::theoryRules(request)));
}

Json romanNameOp(const Json& request) {
  // Mode is read first for the same reason: when both fields are bad, the answer names the same
  // one each time.
  const KeyMode keyMode = mode(request);
  return SuggestionEngine::romanName(keyMode, degreeIndex(request));
}

Json scaleDegreeLabelOp(const Json& request) {
  const int midi = JsonArgs::integer(request, "midi");
  return optionalText(SuggestionEngine::scaleDegreeLabel(midi, keyState(request)));
}

Json suggestionsOp(const Json& request) {
  const std::vector<std::string> names = JsonArgs::textList(request, "names");
  const KeyState key = keyState(request);
  const int limit = JsonArgs::integer(request, "limit");
  // The same rule as for --limit of the suggest command: zero passes, a negative number is refused
  // before the engine is asked.
  if (limit < 0) throw UsageError("\"limit\" must not be negative");
  // Made an array at once, so that no suggestions give [] and not null.
  Json result = Json::array();
  for (const Suggestion& suggestion : SuggestionEngine::suggestions(names, key, limit, JsonArgs::theoryRules(request)))
    result.push_back(toJson(suggestion));
  return result;
}

Json chordNameOp(const Json& request) {
  // The tonic, the mode and the checked degree are read in this order, before the engine is
  // called.
  const int tonic = JsonArgs::integer(request, "tonic");
  const KeyMode keyMode = mode(request);
  const int degree = degreeIndex(request);
  return SuggestionEngine::chordName(tonic, keyMode, degree, JsonArgs::text(request, "spellingKey"),
                                     JsonArgs::theoryRules(request));
}

// "templates" holds a mode, not a list: it selects which mode's templates the run is measured
// against.
Json templateRunOp(const Json& request) {
  const std::vector<int> degrees = JsonArgs::integerList(request, "degrees");
  const int candidate = JsonArgs::integer(request, "candidate");
  return SuggestionEngine::templateRun(degrees, candidate, SuggestionEngine::templates(mode(request, "templates")));
}

Json voiceOp(const Json& request) {
  const std::vector<int> pitchClasses = JsonArgs::integerList(request, "pitchClasses");
  // Stays unset when the field is missing, which is different from an empty list: the engine is
  // told that there is no chord before this one.
  std::optional<std::vector<int>> after;
  // optional only tells whether the field is there; integerList then reads it again and checks its
  // elements.
  if (JsonArgs::optional(request, "after")) after = JsonArgs::integerList(request, "after");
  return VoiceLeading::voice(pitchClasses, after);
}

Json fingeringOp(const Json& request) { return toJson(Ukulele::fingering(JsonArgs::text(request, "name"))); }

Json fingeringMIDIsOp(const Json& request) { return Ukulele::fingeringMIDIs(JsonArgs::text(request, "name")); }

// Takes any four frets and not just those of a named chord, so it needs a reader of its own.
Json ringingMIDIsOp(const Json& request) {
  const Ukulele::Frets frets = JsonArgs::read(request, "frets", [](const Json& value) {
    // The length is checked before the loop indexes the list, because reading past the end of a
    // const JSON array is undefined.
    if (JsonCoding::readList(value, "frets").size() != 4) throw JsonCoding::mismatch("frets", "a list of 4 frets");
    Ukulele::Frets read;
    // A null leaves its entry unset, while 0 is a real fret: [3, null, 0, 0] sets entries 0, 2 and
    // 3 and leaves entry 1 empty.
    for (std::size_t s = 0; s < 4; ++s)
      if (!value[s].is_null()) read[s] = JsonCoding::readInt<int>(value[s], "frets");
    return read;
  });
  return Ukulele::ringingMIDIs(frets);
}

Json placeNoteOp(const Json& request) {
  // A note that has no place gives null.
  const auto cell = Ukulele::place(JsonArgs::integer(request, "midi"));
  return cell ? toJson(*cell) : Json(nullptr);
}

} // namespace

// Each entry pairs the field names of an operation with the handler that reads them, so a field
// added to a handler has to be added to its list too. "strict" is listed exactly where the handler
// calls JsonArgs::theoryRules.
void addTheoryOps(BatchOpTable& ops) {
  // "strict" (optional): the strict theory's spelling, keys and numerals (TheoryRules).
  ops["spell"] = {{"pitchClass", "keyTonic", "strict"}, spellOp};
  ops["pitchClass"] = {{"noteName"}, pitchClassOp};
  ops["isBlackKey"] = {{"midi"}, isBlackKeyOp};

  ops["detect"] = {{"midis", "keyTonic", "ignoreBass", "strict"}, detectOp};
  ops["parse"] = {{"name"}, parseOp};
  ops["pitchClasses"] = {{"name"}, pitchClassesOp};
  ops["midiVoicing"] = {{"name", "around"}, midiVoicingOp};
  ops["transpose"] = {{"name", "semitones", "preferFlats"}, transposeOp};

  ops["infer"] = {{"name", "strict"}, inferOp};
  ops["bestKey"] = {{"names", "strict"}, bestKeyOp};
  ops["degree"] = {{"name", "tonic", "mode"}, degreeOp};
  ops["romanName"] = {{"mode", "degree"}, romanNameOp};
  ops["romanNumeral"] = {{"name", "key", "strict"}, romanNumeralOp};
  ops["scaleDegreeLabel"] = {{"midi", "key"}, scaleDegreeLabelOp};

  ops["suggestions"] = {{"names", "key", "limit", "strict"}, suggestionsOp};
  ops["chordName"] = {{"tonic", "mode", "degree", "spellingKey", "strict"}, chordNameOp};
  // The third field is read by mode() under this name, so renaming it here means changing
  // templateRunOp as well.
  ops["templateRun"] = {{"degrees", "candidate", "templates"}, templateRunOp};
  ops["voice"] = {{"pitchClasses", "after"}, voiceOp};

  // The operations below have no "strict": they deal in frets and MIDI numbers, which have no
  // spelling.
  ops["fingering"] = {{"name"}, fingeringOp};
  ops["fingeringMIDIs"] = {{"name"}, fingeringMIDIsOp};
  ops["ringingMIDIs"] = {{"frets"}, ringingMIDIsOp};
  ops["placeNote"] = {{"midi"}, placeNoteOp};
}

} // namespace zemtrio
