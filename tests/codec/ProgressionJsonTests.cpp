/*
 * Checks the JSON forms of a progression step, a saved progression, a progression template and a
 * playback snapshot. Each type is written from a value, compared with expected JSON and read back
 * through text to an equal value. The rejection tests then feed in input with one thing missing or
 * of the wrong type and expect a DecodingError. The helper step() builds steps with a fixed
 * identifier, so the expected JSON can be spelled out as literals.
 */
#include "codec/ProgressionJson.h"

#include <gtest/gtest.h>

namespace zemtrio {

using JsonCoding::Json;

namespace {

constexpr const char* stepId = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
constexpr const char* otherId = "0D0F2B2C-1C43-4F0B-9E35-7C1E2B7A9F10";

// All steps made here share one id, so two of them differ only in name, roman and voicing. Both
// optional parts are absent unless given, which makes step("F") the value to expect when nothing
// else was read.
ProgressionStep step(const char* name, std::optional<std::string> roman = std::nullopt,
                     std::optional<std::vector<int>> voicing = std::nullopt) {
  ProgressionStep result;
  // Dereferencing without a check relies on the constant being a well-formed identifier.
  result.id = *Uuid::parse(stepId);
  result.name = name;
  result.roman = std::move(roman);
  result.voicingMIDIs = std::move(voicing);
  return result;
}

// The decoder is passed in so that one helper serves several types. The text itself must be valid
// JSON: a parse error is a different exception from DecodingError and would fail the check.
template <typename Decode> void expectRejected(const char* text, Decode decode) {
  EXPECT_THROW(decode(Json::parse(text)), DecodingError) << text;
}

} // namespace

TEST(ProgressionStepJson, OnlyIdAndNameRoundTripsToExactlyThoseKeys) {
  // The identifier is given in lower case here, while stepId and the written form are upper case,
  // so reading must accept either and writing settles on one.
  const Json input = Json::parse(R"({"id": "e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "name": "Am7"})");
  const ProgressionStep decoded = fromJson<ProgressionStep>(input);
  EXPECT_EQ(decoded.id.text(), stepId);
  EXPECT_EQ(decoded.name, "Am7");
  EXPECT_FALSE(decoded.roman.has_value());
  EXPECT_FALSE(decoded.voicingMIDIs.has_value());
  EXPECT_EQ(toJson(decoded), Json::parse(R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "Am7"})"));
}

TEST(ProgressionStepJson, RoundTrips) {
  struct Case {
    const char* what;
    ProgressionStep value;
    const char* json;
  };
  // The row with an empty voicing keeps an empty list apart from an absent one: the key is written
  // with [] and must not be dropped.
  const Case cases[] = {
      {"bare", step("C"), R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "C"})"},
      {"roman", step("G7", "V"), R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "G7", "roman": "V"})"},
      {"voicing", step("C", "I", std::vector<int>{48, 52, 55}),
       R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "C", "roman": "I", "voicingMIDIs": [48, 52, 55]})"},
      {"empty voicing stays an empty list", step("C", std::nullopt, std::vector<int>{}),
       R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "C", "voicingMIDIs": []})"},
      {"roman with a degree sign", step("Bdim", "vii\u00b0"),
       R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "Bdim", "roman": "vii°"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Json written = toJson(c.value);
    // This compares JSON values, so key order and spacing in the literals do not matter.
    EXPECT_EQ(written, Json::parse(c.json));
    EXPECT_EQ(fromJson<ProgressionStep>(Json::parse(written.dump())), c.value);
  }
}

TEST(ProgressionStepJson, NullOptionalsReadAsAbsentAndUnknownKeysAreIgnored) {
  const ProgressionStep decoded = fromJson<ProgressionStep>(Json::parse(
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "F", "roman": null, "voicingMIDIs": null, "x": [1]})"));
  EXPECT_EQ(decoded, step("F"));
  // Only id and name are written back; neither the nulls nor the unknown key survive a read and a
  // write.
  EXPECT_EQ(toJson(decoded).size(), 2u);
}

TEST(ProgressionStepJson, DecodingFailures) {
  // Numbers are not converted to fit: 60.5 is not rounded to a note and "64" is not read as one.
  // The last two rows are valid JSON whose root is not an object.
  const char* rejected[] = {
      R"({"name": "C"})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})",
      R"({"id": "not a uuid", "name": "C"})",
      R"({"id": 7, "name": "C"})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": 3})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "C", "roman": 5})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "C", "voicingMIDIs": 60})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "C", "voicingMIDIs": [60, "64"]})",
      R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "C", "voicingMIDIs": [60.5]})",
      R"(["E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "C"])",
      R"("C")",
  };
  for (const char* text : rejected) expectRejected(text, fromJson<ProgressionStep>);
}

TEST(SavedProgressionJson, RoundTripsWithSortedKeysAndReferenceSecondsDate) {
  SavedProgression saved;
  saved.id = *Uuid::parse(otherId);
  saved.name = "Evening";
  saved.tonic = "Eb";
  saved.mode = KeyMode::minor;
  // Both steps have the same id, so nothing here may treat step identifiers as unique. One step
  // has only a roman and the other only a voicing, and each omits the key it lacks.
  saved.steps = {step("Ebm", "i"), step("Cb", std::nullopt, std::vector<int>{59, 63, 66})};
  saved.updatedAt = Date{736259400.25};
  const Json written = toJson(saved);
  // The exact text is compared, which fixes the key order: members come out sorted by name at each
  // level, while the steps keep their list order.
  EXPECT_EQ(written.dump(), R"({"id":"0D0F2B2C-1C43-4F0B-9E35-7C1E2B7A9F10","mode":"minor","name":"Evening",)"
                            R"("steps":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"Ebm","roman":"i"},)"
                            R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"Cb","voicingMIDIs":[59,63,66]}],)"
                            R"("tonic":"Eb","updatedAt":{"referenceSeconds":736259400.25}})");
  EXPECT_EQ(fromJson<SavedProgression>(Json::parse(written.dump())), saved);
}

TEST(SavedProgressionJson, ReadsEveryDateForm) {
  // All three are the same moment. Reference seconds start at 2001 UTC, 978307200 in Unix time,
  // and 736259400.25 + 978307200 = 1714566600.25. A quarter second is exact in binary, so the test
  // can ask for equality rather than closeness.
  const char* dates[] = {R"({"referenceSeconds": 736259400.25})", "1714566600.25", R"("2024-05-01T12:30:00.250Z")"};
  for (const char* date : dates) {
    SCOPED_TRACE(date);
    // The date is spliced in as raw JSON, which is why the text form above carries its own quotes.
    const Json input = Json::parse(std::string(R"({"id": "0D0F2B2C-1C43-4F0B-9E35-7C1E2B7A9F10", "name": "n",)") +
                                   R"("tonic": "C", "mode": "major", "steps": [], "updatedAt": )" + date + "}");
    EXPECT_EQ(fromJson<SavedProgression>(input).updatedAt.referenceSeconds, 736259400.25);
  }
}

TEST(SavedProgressionJson, DecodingFailures) {
  // A fragment without braces, to which each case adds its own remaining members. The last three
  // cases are written out in full because they leave out a key that this fragment always has.
  const std::string good = R"("id": "0D0F2B2C-1C43-4F0B-9E35-7C1E2B7A9F10", "name": "n", "tonic": "C")";
  const std::string cases[] = {
      "{" + good + R"(, "mode": "major", "steps": []})",                              // no updatedAt
      "{" + good + R"(, "steps": [], "updatedAt": 0})",                               // no mode
      "{" + good + R"(, "mode": "lydian", "steps": [], "updatedAt": 0})",             // unknown mode
      "{" + good + R"(, "mode": "major", "updatedAt": 0})",                           // no steps
      "{" + good + R"(, "mode": "major", "steps": {}, "updatedAt": 0})",              // steps not a list
      "{" + good + R"(, "mode": "major", "steps": [{"name": "C"}], "updatedAt": 0})", // a bad step
      "{" + good + R"(, "mode": "major", "steps": [], "updatedAt": "May 1"})",        // a bad date
      "{" + good + R"(, "mode": "major", "steps": [], "updatedAt": null})",           // a null date
      R"({"name": "n", "tonic": "C", "mode": "major", "steps": [], "updatedAt": 0})", // no id
      R"({"id": "0D0F2B2C-1C43-4F0B-9E35-7C1E2B7A9F10", "tonic": "C", "mode": "major", "steps": [], "updatedAt": 0})",
      R"({"id": "0D0F2B2C-1C43-4F0B-9E35-7C1E2B7A9F10", "name": "n", "mode": "major", "steps": [], "updatedAt": 0})",
  };
  for (const std::string& text : cases) expectRejected(text.c_str(), fromJson<SavedProgression>);
  // The same fragment with everything present must be accepted. This shows that the cases above
  // fail for their one fault, and that 0 is a valid date.
  EXPECT_NO_THROW(fromJson<SavedProgression>(
      Json::parse("{" + good + R"(, "mode": "major", "steps": [], "updatedAt": 0, "unknown": 1})")));
}

TEST(ProgressionTemplateJson, RoundTripsAndFailures) {
  const ProgressionTemplate axis{"axis", "Axis (pop)", "I\u2013V\u2013vi\u2013IV", KeyMode::major, {0, 4, 5, 3}};
  const Json written = toJson(axis);
  const Json expected = Json::parse(
      R"json({"id": "axis", "name": "Axis (pop)", "roman": "I–V–vi–IV", "mode": "major", "degrees": [0, 4, 5, 3]})json");
  EXPECT_EQ(written, expected);
  EXPECT_EQ(fromJson<ProgressionTemplate>(Json::parse(written.dump())), axis);
  // The first five rows each lack one of the five keys; the others hold a value of the wrong type.
  // An empty degrees list is not the fault in any of them.
  const char* rejected[] = {
      R"({"name": "n", "roman": "r", "mode": "major", "degrees": []})",
      R"({"id": "i", "roman": "r", "mode": "major", "degrees": []})",
      R"({"id": "i", "name": "n", "mode": "major", "degrees": []})",
      R"({"id": "i", "name": "n", "roman": "r", "degrees": []})",
      R"({"id": "i", "name": "n", "roman": "r", "mode": "major"})",
      R"({"id": "i", "name": "n", "roman": "r", "mode": "major", "degrees": ["0"]})",
      R"({"id": 1, "name": "n", "roman": "r", "mode": "major", "degrees": []})",
  };
  for (const char* text : rejected) expectRejected(text, fromJson<ProgressionTemplate>);
}

// Sets every member, then checks the written names, the round trip, and that each key is required.
TEST(ProgressionPlaybackSnapshotJson, RoundTripsWithExactSeedAndRawTexts) {
  ProgressionPlaybackSnapshot snapshot;
  snapshot.steps = {step("C", "I"), step("G", "V", std::vector<int>{55, 59, 62})};
  snapshot.key = KeyState{"G", KeyMode::major, true};
  snapshot.bpm = 97.5;
  snapshot.style = PianoPlayStyle::blockArpeggioTwo;
  snapshot.accompaniment = false;
  snapshot.melody = true;
  snapshot.difficulty = Difficulty::advanced;
  snapshot.soloLoop = SoloLoop::fourTimes;
  // The largest unsigned 64-bit number. A double has 53 bits of precision and would round it to 2
  // to the power 64, so the seed has to remain an integer throughout; the search in the dumped
  // text below confirms its digits.
  snapshot.seed = 18446744073709551615ULL;
  snapshot.instrument = Instrument::ukulele;
  snapshot.ukuleleStyle = UkuleleStyle::fingerpick;
  const Json written = toJson(snapshot);
  EXPECT_EQ(written["style"], "blockArpeggioTwo");
  EXPECT_EQ(written["soloLoop"], "fourTimes");
  EXPECT_EQ(written["instrument"], "ukulele");
  EXPECT_EQ(written["ukuleleStyle"], "fingerpick");
  EXPECT_EQ(written["difficulty"], "advanced");
  EXPECT_NE(written.dump().find("\"seed\":18446744073709551615"), std::string::npos) << written.dump();
  EXPECT_EQ(fromJson<ProgressionPlaybackSnapshot>(Json::parse(written.dump())), snapshot);
  // Eleven is the number of keys removed one by one further down. A member added to the snapshot
  // changes this count and needs an entry in that list too.
  EXPECT_EQ(written.size(), 11u);

  Json wholeBpm = written;
  // An integer must be accepted for the tempo, since a whole number may be stored without a
  // decimal point.
  wholeBpm["bpm"] = 120;
  EXPECT_EQ(fromJson<ProgressionPlaybackSnapshot>(wholeBpm).bpm, 120.0);
  for (const char* key : {"steps", "key", "bpm", "style", "accompaniment", "melody", "difficulty", "soloLoop", "seed",
                          "instrument", "ukuleleStyle"}) {
    // A fresh copy for each key, so that only one is missing at a time.
    Json missing = written;
    missing.erase(key);
    EXPECT_THROW(fromJson<ProgressionPlaybackSnapshot>(missing), DecodingError) << "without " << key;
  }
  // A list of pairs rather than a map, because seed appears twice: once negative and once
  // fractional. The number 1 is not accepted as a boolean.
  for (const auto& [key, bad] : std::vector<std::pair<std::string, Json>>{{"style", "Block"},
                                                                          {"seed", -1},
                                                                          {"seed", 1.5},
                                                                          {"bpm", "120"},
                                                                          {"soloLoop", "thrice"},
                                                                          {"accompaniment", 1},
                                                                          {"instrument", "guitar"},
                                                                          {"key", "C"}}) {
    Json wrong = written;
    wrong[key] = bad;
    EXPECT_THROW(fromJson<ProgressionPlaybackSnapshot>(wrong), DecodingError) << key << " = " << bad.dump();
  }
}

} // namespace zemtrio
