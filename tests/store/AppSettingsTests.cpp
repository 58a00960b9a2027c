/*
 * Checks the settings record on its own and then its JSON form. Writing leaves optional keys out
 * while they hold their defaults; reading demands the required keys, fills in defaults for
 * optional ones that are missing or null, and throws DecodingError for values it cannot accept.
 * Most of the reading tests start from a record that toJson has just written and change one key,
 * so the outcome can be put down to that key.
 */
#include "store/AppSettings.h"
#include "store/AppSettingsJson.h"

#include "codec/DecodingError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

// Written even at their default values, and a record lacking one of them does not read. A setting
// that existing files do not have therefore belongs in optionalKeys instead.
const std::vector<std::string> requiredKeys = {"showScaleDegrees", "accidental",     "soundEnabled",
                                               "playStyle",        "difficulty",     "soloLoop",
                                               "listenEnabled",    "countInEnabled", "quantizationStrength"};
// Absent from a record of defaults; reading one as null gives the default back.
const std::vector<std::string> optionalKeys = {"preferredMIDIDeviceID", "audioLatencyFineAdjustmentMilliseconds",
                                               "ukuleleStyleSetting",   "keyboardAudio",
                                               "keyboardAudioSource",   "strictTheory",
                                               "keepWhatIPlay",         "keepMinutes"};

// Each field differs from its default, so one that the writer or reader drops makes the round trip
// unequal. A new setting needs a value here as well, or EveryFieldRoundTrips will not notice its
// loss.
AppSettings changedSettings() {
  AppSettings settings;
  settings.showScaleDegrees = true;
  settings.accidental = AccidentalPreference::flat;
  settings.soundEnabled = false;
  settings.playStyle = PianoPlayStyle::blockArpeggioThree;
  settings.difficulty = Difficulty::advanced;
  settings.soloLoop = SoloLoop::infinite;
  settings.listenEnabled = true;
  settings.preferredMIDIDeviceID = -1234567;
  settings.countInEnabled = false;
  settings.quantizationStrength = 0.75;
  settings.audioLatencyFineAdjustmentMilliseconds = -12.5;
  settings.ukuleleStyleSetting = UkuleleStyle::fingerpick;
  settings.keyboardAudio = KeyboardAudioSetting::source;
  settings.keyboardAudioSource = "Scarlett 2i2 USB";
  settings.strictTheory = true;
  settings.keepWhatIPlay = false;
  settings.keepMinutes = 5;
  return settings;
}

} // namespace

TEST(AppSettings, DefaultsAreTheDocumentedOnes) {
  const AppSettings settings;
  EXPECT_FALSE(settings.showScaleDegrees);
  EXPECT_EQ(settings.accidental, AccidentalPreference::automatic);
  EXPECT_TRUE(settings.soundEnabled);
  EXPECT_EQ(settings.playStyle, PianoPlayStyle::block);
  EXPECT_EQ(settings.difficulty, Difficulty::intermediate);
  EXPECT_EQ(settings.soloLoop, SoloLoop::once);
  EXPECT_FALSE(settings.listenEnabled);
  EXPECT_FALSE(settings.preferredMIDIDeviceID);
  EXPECT_TRUE(settings.countInEnabled);
  EXPECT_EQ(settings.quantizationStrength, 0);
  EXPECT_FALSE(settings.audioLatencyFineAdjustmentMilliseconds);
  EXPECT_FALSE(settings.ukuleleStyleSetting);
  EXPECT_EQ(settings.keyboardAudio, KeyboardAudioSetting::automatic);
  EXPECT_FALSE(settings.strictTheory);
  EXPECT_TRUE(settings.keepWhatIPlay);
  // A file without keepMinutes also reads as 10. Since defaults of optional keys are not written,
  // changing one changes what existing files mean.
  EXPECT_EQ(settings.keepMinutes, 10);
}

TEST(AppSettings, EffectiveUkuleleStyleIsIslandUnlessSet) {
  AppSettings settings;
  // The setting itself stays empty, so a style never chosen can still be told apart from island
  // chosen on purpose.
  EXPECT_EQ(settings.effectiveUkuleleStyle(), UkuleleStyle::island);
  settings.ukuleleStyleSetting = UkuleleStyle::strum;
  EXPECT_EQ(settings.effectiveUkuleleStyle(), UkuleleStyle::strum);
}

TEST(AppSettings, LatencyAdjustmentIsClampedWhenAppliedButKeptInTheRecord) {
  struct Case {
    std::optional<double> stored;
    double applied;
  };
  // The limits are -100 and 100: 250 is applied as 100, -100.0001 as -100, 42.5 passes unchanged
  // and an unset value counts as 0. The round trip compares with the stored number, so 250 must
  // still be 250 after saving.
  for (const Case& c :
       std::vector<Case>{{std::nullopt, 0}, {250, 100}, {-250, -100}, {100, 100}, {-100.0001, -100}, {42.5, 42.5}}) {
    AppSettings settings;
    settings.audioLatencyFineAdjustmentMilliseconds = c.stored;
    EXPECT_EQ(settings.effectiveAudioLatencyFineAdjustmentMilliseconds(), c.applied);
    EXPECT_EQ(fromJson<AppSettings>(toJson(settings)).audioLatencyFineAdjustmentMilliseconds, c.stored);
  }
}

TEST(AppSettingsJson, DefaultsAreWrittenWithoutTheOptionalKeys) {
  const Json json = toJson(AppSettings{});
  // The count catches a key that is in neither list, which the two loops below would miss.
  EXPECT_EQ(json.size(), requiredKeys.size());
  for (const std::string& key : requiredKeys) EXPECT_TRUE(json.contains(key)) << key;
  for (const std::string& key : optionalKeys) EXPECT_FALSE(json.contains(key)) << key;
  EXPECT_EQ(json["accidental"], "automatic");
  EXPECT_EQ(json["playStyle"], "block");
  EXPECT_EQ(json["soloLoop"], "once");
}

TEST(AppSettingsJson, EveryFieldRoundTrips) {
  const AppSettings settings = changedSettings();
  const Json json = toJson(settings);
  EXPECT_EQ(json["preferredMIDIDeviceID"], -1234567);
  EXPECT_EQ(json["ukuleleStyleSetting"], "fingerpick");
  EXPECT_EQ(fromJson<AppSettings>(json), settings);
  // Covers the other path through the reader, where the optional keys are absent.
  EXPECT_EQ(fromJson<AppSettings>(toJson(AppSettings{})), AppSettings{});
}

TEST(AppSettingsJson, AnyMissingRequiredKeyMakesTheWholeRecordUnreadable) {
  for (const std::string& key : requiredKeys) {
    // A fresh record for each key, so only one is missing at a time.
    Json json = toJson(changedSettings());
    json.erase(key);
    EXPECT_THROW(fromJson<AppSettings>(json), DecodingError) << key;
  }
}

TEST(AppSettingsJson, OptionalKeysMayBeMissingOrNull) {
  Json json = toJson(changedSettings());
  // Null stands in for each optional key here; the round trip of a default record covers missing
  // ones.
  for (const std::string& key : optionalKeys) json[key] = nullptr;
  const AppSettings read = fromJson<AppSettings>(json);
  EXPECT_FALSE(read.preferredMIDIDeviceID);
  EXPECT_FALSE(read.audioLatencyFineAdjustmentMilliseconds);
  EXPECT_FALSE(read.ukuleleStyleSetting);
  EXPECT_EQ(read.keyboardAudio, KeyboardAudioSetting::automatic);
  EXPECT_EQ(read.keyboardAudioSource, "");
  EXPECT_FALSE(read.strictTheory);
  EXPECT_TRUE(read.keepWhatIPlay);
  EXPECT_EQ(read.keepMinutes, 10);
  // A value that was not nulled survives, so the nulls reset only their own fields.
  EXPECT_EQ(read.playStyle, PianoPlayStyle::blockArpeggioThree);
}

TEST(AppSettingsJson, BlockArpeggioTwoWithoutUkuleleStylePlaysIsland) {
  Json json = toJson(AppSettings{});
  // The play style has no say in the ukulele style: with none stored, the fallback still applies.
  json["playStyle"] = "blockArpeggioTwo";
  const AppSettings read = fromJson<AppSettings>(json);
  EXPECT_EQ(read.playStyle, PianoPlayStyle::blockArpeggioTwo);
  EXPECT_FALSE(read.ukuleleStyleSetting);
  EXPECT_EQ(read.effectiveUkuleleStyle(), UkuleleStyle::island);
}

TEST(AppSettingsJson, WrongTypesAndUnknownRawValuesAreUnreadable) {
  // Each value replaces one key in an otherwise readable record. Raw texts are matched with their
  // case, so "Block" fails; numbers do not pass for booleans; and null, fine for an optional key,
  // fails for a required one. 4294967296 is 2 to the 32nd, too large for a 32-bit device ID. The
  // choice "source" fails because no source name comes with it, and 7 minutes fails although 5 and
  // 10 are accepted.
  const std::vector<std::pair<std::string, Json>> cases = {
      {"playStyle", "blockArpeggioFour"},
      {"playStyle", "Block"},
      {"accidental", "sharps"},
      {"difficulty", "expert"},
      {"soloLoop", "thrice"},
      {"ukuleleStyleSetting", "reggae"},
      {"ukuleleStyleSetting", 1},
      {"soundEnabled", "true"},
      {"soundEnabled", 1},
      {"showScaleDegrees", nullptr},
      {"quantizationStrength", "0.5"},
      {"countInEnabled", nullptr},
      {"preferredMIDIDeviceID", 1.5},
      {"preferredMIDIDeviceID", 4294967296LL},
      {"preferredMIDIDeviceID", "7"},
      {"audioLatencyFineAdjustmentMilliseconds", "12"},
      {"keyboardAudio", "usb"},
      {"keyboardAudio", "Automatic"},
      {"keyboardAudio", 1},
      {"keyboardAudio", "source"},
      {"strictTheory", "true"},
      {"strictTheory", 1},
      {"strictTheory", Json::array()},
      {"keepWhatIPlay", "false"},
      {"keepMinutes", 7},
      {"keepMinutes", 0},
      {"keepMinutes", 5.5},
      {"keepMinutes", "5"},
  };
  for (const auto& [key, value] : cases) {
    Json json = toJson(AppSettings{});
    json[key] = value;
    EXPECT_THROW(fromJson<AppSettings>(json), DecodingError) << key << " = " << value.dump();
  }
  // The record must be an object; anything else has to surface as the same DecodingError.
  EXPECT_THROW(fromJson<AppSettings>(Json::array()), DecodingError);
}

TEST(AppSettingsJson, TheKeyboardAudioChoiceIsStoredOnlyWhenNotAutomaticAndItsSourceOnlyWithIt) {
  struct Case {
    const char* what;
    KeyboardAudioSetting choice;
    std::string source;
    Json stored;
  };
  const std::vector<Case> cases = {
      {"automatic", KeyboardAudioSetting::automatic, "", Json::object()},
      {"none", KeyboardAudioSetting::none, "", {{"keyboardAudio", "none"}}},
      {"a source", KeyboardAudioSetting::source, "P-125 Analog Stereo",
       {{"keyboardAudio", "source"}, {"keyboardAudioSource", "P-125 Analog Stereo"}}},
      {"a source named in UTF-8", KeyboardAudioSetting::source, "Clavier numérique · USB",
       {{"keyboardAudio", "source"}, {"keyboardAudioSource", "Clavier numérique · USB"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppSettings settings;
    settings.keyboardAudio = c.choice;
    settings.keyboardAudioSource = c.source;
    Json json = toJson(settings);
    // With the required keys gone, what is left is just what the keyboard choice added, so a stray
    // optional key breaks the equality.
    for (const std::string& key : requiredKeys) json.erase(key);
    EXPECT_EQ(json, c.stored);
    // Written afresh, because json has lost its required keys and would no longer read.
    EXPECT_EQ(fromJson<AppSettings>(toJson(settings)), settings);
  }
}

TEST(AppSettingsJson, AFileFromBeforeTheKeyboardAudioChoiceReadsAsAutomatic) {
  Json json = toJson(AppSettings{});
  EXPECT_EQ(fromJson<AppSettings>(json).keyboardAudio, KeyboardAudioSetting::automatic);
  json["keyboardAudio"] = "automatic";
  // With "source" chosen, a number here would make the whole record unreadable, as
  // ThePickedSourceMustBeNamed shows.
  json["keyboardAudioSource"] = 12;
  const AppSettings read = fromJson<AppSettings>(json);
  EXPECT_EQ(read.keyboardAudio, KeyboardAudioSetting::automatic) << "the raw text of automatic reads too";
  EXPECT_EQ(read.keyboardAudioSource, "") << "a source's name without the source choice is not read";
}

TEST(AppSettingsJson, StrictTheoryIsStoredOnlyWhenOnSoThatOlderFilesReadAsOff) {
  AppSettings settings;
  EXPECT_FALSE(toJson(settings).contains("strictTheory"));
  settings.strictTheory = true;
  const Json json = toJson(settings);
  EXPECT_EQ(json["strictTheory"], true);
  EXPECT_EQ(fromJson<AppSettings>(json), settings);
  Json off = json;
  // toJson leaves the key out when the setting is off, but an explicit false must still read the
  // same way.
  off["strictTheory"] = false;
  EXPECT_FALSE(fromJson<AppSettings>(off).strictTheory);
  off.erase("strictTheory");
  EXPECT_EQ(fromJson<AppSettings>(off), AppSettings{});
}

TEST(AppSettingsJson, ThePickedSourceMustBeNamed) {
  // An optional key is normally allowed to be null, but not this one once "source" is chosen. An
  // array fails even when it holds a proper name.
  for (const Json& name : {Json(nullptr), Json(12), Json::array({"P-125"})}) {
    Json json = toJson(AppSettings{});
    json["keyboardAudio"] = "source";
    json["keyboardAudioSource"] = name;
    EXPECT_THROW(fromJson<AppSettings>(json), DecodingError) << name.dump();
  }
}

TEST(AppSettingsJson, WholeNumbersReadAsDoublesAndUnknownKeysAreIgnored) {
  Json json = toJson(AppSettings{});
  // The JSON library keeps integers and floating-point numbers as separate types, so the reader
  // has to accept an integer for a double field.
  json["quantizationStrength"] = 1;
  json["audioLatencyFineAdjustmentMilliseconds"] = 250;
  // Ignoring unknown keys lets a file with additional settings still be read.
  json["somethingNew"] = true;
  const AppSettings read = fromJson<AppSettings>(json);
  EXPECT_EQ(read.quantizationStrength, 1.0);
  EXPECT_EQ(read.audioLatencyFineAdjustmentMilliseconds, 250.0);
  EXPECT_EQ(read.effectiveAudioLatencyFineAdjustmentMilliseconds(), 100.0);
}

} // namespace zemtrio
