/*
 * Pins the JSON form of the music theory values: keys and suggestions are written and read back,
 * while chords, chord names and ukulele positions are only written. Reading is strict about
 * required keys, types and spelling. Writing is checked for two JSON types, one that sorts its
 * keys and one that keeps the order of the fields.
 */
#include "codec/TheoryJson.h"

#include <gtest/gtest.h>

#include <string>

namespace zemtrio {

using JsonCoding::Json;

TEST(KeyStateJson, RoundTripsAndRequiresEveryKey) {
  const KeyState key{"Bb", KeyMode::minor, true};
  const Json written = toJson(key);
  EXPECT_EQ(written, Json::parse(R"({"tonic": "Bb", "mode": "minor", "locked": true})"));
  EXPECT_EQ(fromJson<KeyState>(written), key);
  // A key that is not known is ignored, and the result equals a default KeyState, which is
  // therefore C major and unlocked.
  EXPECT_EQ(fromJson<KeyState>(Json::parse(R"({"tonic": "C", "mode": "major", "locked": false, "x": 1})")), KeyState{});
  // The first three each lack one key; the others have an unknown mode, a mode in the wrong case,
  // a value of the wrong type, or an array in place of the object.
  const char* rejected[] = {
      R"({"mode": "major", "locked": false})",
      R"({"tonic": "C", "locked": false})",
      R"({"tonic": "C", "mode": "major"})",
      R"({"tonic": "C", "mode": "dorian", "locked": false})",
      R"({"tonic": "C", "mode": "Major", "locked": false})",
      R"({"tonic": 0, "mode": "major", "locked": false})",
      R"({"tonic": "C", "mode": "major", "locked": 0})",
      R"(["C", "major", false])",
  };
  for (const char* text : rejected) EXPECT_THROW(fromJson<KeyState>(Json::parse(text)), DecodingError) << text;
}

TEST(SuggestionJson, RoundTripsAndRequiresBothKeys) {
  const Suggestion suggestion{"G7", "V7"};
  const Json written = toJson(suggestion);
  EXPECT_EQ(written, Json::parse(R"({"name": "G7", "roman": "V7"})"));
  EXPECT_EQ(fromJson<Suggestion>(written), suggestion);
  for (const char* text : {R"({"name": "G7"})", R"({"roman": "V7"})", R"({"name": 7, "roman": "V7"})", R"("G7")"})
    EXPECT_THROW(fromJson<Suggestion>(Json::parse(text)), DecodingError) << text;
}

// People commands print the theory results in field order, batch results with sorted keys: the same keys and
// values either way.
TEST(TheoryJson, ResultsInFieldOrderHoldTheSameValues) {
  const DetectedChord chord{"Am7", "A", "m7", {9, 0, 4, 7}, {{"A", "root"}, {"C", "minor third"}}};
  const ParsedChordName withBass{9, "A", "m7", 7};
  const ParsedChordName withoutBass{0, "C", "", std::nullopt};
  const Ukulele::Frets frets{2, std::nullopt, 0, 0};
  const UkuleleCell cell{3, 5};
  // Parsing the ordered text into the sorted type drops the order of the keys, so this compares
  // keys and values alone.
  const auto same = [](const nlohmann::ordered_json& ordered, const Json& sorted) {
    EXPECT_EQ(Json::parse(ordered.dump()), sorted) << ordered.dump();
  };
  same(toJson<nlohmann::ordered_json>(chord), toJson(chord));
  same(toJson<nlohmann::ordered_json>(withBass), toJson(withBass));
  same(toJson<nlohmann::ordered_json>(Suggestion{"F", "IV"}), toJson(Suggestion{"F", "IV"}));
  same(toJson<nlohmann::ordered_json>(frets), toJson(frets));
  same(toJson<nlohmann::ordered_json>(cell), toJson(cell));
  // The order itself shows only in the text, which is why this one result is compared as a string.
  EXPECT_EQ(toJson<nlohmann::ordered_json>(chord).dump(),
            R"({"name":"Am7","tonic":"A","quality":"m7","pitchClasses":[9,0,4,7],)"
            R"("tones":[{"note":"A","role":"root"},{"note":"C","role":"minor third"}]})");
  // A chord without a bass keeps the key and writes null, rather than leaving the key out.
  EXPECT_EQ(toJson(withoutBass), Json::parse(R"({"root": 0, "rootName": "C", "suffix": "", "bass": null})"));
  // An unset fret becomes null in its place, so the later strings keep their positions in the
  // array.
  EXPECT_EQ(toJson(frets), Json::parse("[2, null, 0, 0]"));
  EXPECT_EQ(toJson(cell), Json::parse(R"({"string": 3, "fret": 5})"));
  EXPECT_EQ(toJson(std::optional<DetectedChord>{}), Json(nullptr));
  EXPECT_EQ(toJson(std::optional<DetectedChord>{chord}), toJson(chord));
}

} // namespace zemtrio
