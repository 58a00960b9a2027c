/*
 * Checks how a single saved loop and the enclosing list of loops are turned into JSON and back.
 * Two fixtures feed the tests: fullLoop() builds a value with every optional part set, and
 * minimalLoopJson() gives stored text without them, which tests then alter. The round-trip tests
 * go from value to JSON and compare for exact equality. The reading tests start from the stored
 * form and expect either a value or a DecodingError. Decoding here is strict: one wrong field
 * fails the loop, and one bad loop fails the list.
 */
#include "codec/LoopJson.h"

#include "codec/LoopsFile.h"
#include "loops/LoopTestSupport.h"

#include <gtest/gtest.h>

namespace zemtrio {

using JsonCoding::Json;
using namespace LoopTestSupport;

namespace {

const char* const loopId = "0F3C9A2E-1B7D-4C55-9E21-6A8B4D2C1E90";
const char* const eventId = "A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF";
const char* const layerId = "11111111-2222-4333-8444-555555555555";

// A stored loop with every required key and no optional one.
Json minimalLoopJson() {
  // The raw string is closed and reopened around each identifier, so the tests can compare what
  // was read with the same constants. Each call parses afresh, which lets a test change its copy
  // freely.
  return Json::parse(std::string(R"({
    "schemaVersion": 2, "id": ")") +
                     loopId + R"(", "name": "Loop May 1, 12:30 PM",
    "createdAt": {"referenceSeconds": 736252200.5}, "updatedAt": {"referenceSeconds": 736252201.25},
    "bpm": 96.5, "meter": "6/8", "duration": 2.5,
    "layers": [{"id": ")" +
                     layerId + R"(", "name": "Base", "muted": false, "isBase": true,
                "events": [{"id": ")" +
                     eventId + R"(", "time": 0.125, "status": 144, "data1": 60, "data2": 100}]}],
    "chordSegments": []
  })");
}

// Identifiers are random on each call, so two results never compare equal; a test has to keep one
// value and compare against that. The fractions, such as 1.0 / 3.0, have no exact binary form and
// show up any digits lost in the text.
SavedLoop fullLoop() {
  SavedLoop loop;
  loop.id = Uuid::random();
  loop.name = "Groove ü";
  loop.createdAt = Date{736252200.123456789};
  loop.updatedAt = Date{736252260.1};
  loop.bpm = 123.456;
  loop.meter = MusicalMeter::threeFour;
  loop.duration = 1.0 / 3.0;
  // The middle event gives no second data byte. FullLoopRoundTripsExactly expects it written as
  // status 192 (0xC0), data1 5 and data2 0.
  loop.layers = {layer({noteOn(0.1, 60), event(0.2, 0xC0, 5), noteOff(0.3, 60)}),
                 layer({noteOn(0.05, 64)}, true, "Overdub 1")};
  loop.key = KeyState{"Eb", KeyMode::minor, true};
  loop.chordSegments = {{Uuid::random(), 0, 0.25, "Cm", "i"}, {Uuid::random(), 0.25, 0.3, "F#", std::nullopt}};
  loop.associatedProgressionID = Uuid::random();
  // The stem refers to the first layer by its id, so the layers must be assigned before this line.
  loop.audioStems = std::vector<AudioStemReference>{
      {Uuid::random(), loop.layers[0].id, "Loops/X/Y.m4a", "m4a/aac", 48000, 2, 16000, 1.0 / 3.0, 0.02, 0.4375}};
  loop.playbackSource = LoopPlaybackSource::midi;
  return loop;
}

} // namespace

TEST(LoopJson, FullLoopRoundTripsExactly) {
  const SavedLoop loop = fullLoop();
  const Json written = toJson(loop);
  // Going through dump() and parse() makes the comparison cover the printed text as well, where a
  // double could lose digits, and not just the JSON tree in memory.
  EXPECT_EQ(fromJson<SavedLoop>(Json::parse(written.dump())), loop);
  EXPECT_EQ(written["meter"], "3/4");
  EXPECT_EQ(written["playbackSource"], "midi");
  EXPECT_EQ(written["key"], (Json{{"tonic", "Eb"}, {"mode", "minor"}, {"locked", true}}));
  EXPECT_EQ(written["createdAt"], (Json{{"referenceSeconds", 736252200.123456789}}));
  EXPECT_EQ(written["id"], loop.id.text());
  EXPECT_EQ(
      written["layers"][0]["events"][1],
      (Json{{"id", loop.layers[0].events[1].id.text()}, {"time", 0.2}, {"status", 192}, {"data1", 5}, {"data2", 0}}));
  // The second segment of fullLoop() has no roman, and its key must be missing rather than written
  // as null.
  EXPECT_FALSE(written["chordSegments"][1].contains("roman"));
}

TEST(LoopJson, AbsentOptionalsAreLeftOutAndReadBack) {
  SavedLoop loop = fullLoop();
  loop.key.reset();
  loop.associatedProgressionID.reset();
  loop.audioStems.reset();
  loop.playbackSource.reset();
  const Json written = toJson(loop);
  for (const char* key : {"key", "associatedProgressionID", "audioStems", "playbackSource"})
    EXPECT_FALSE(written.contains(key)) << key;
  // Ten is also the number of keys in minimalLoopJson(), so an optional key written under some
  // other name would be noticed here.
  EXPECT_EQ(written.size(), 10u);
  EXPECT_EQ(fromJson<SavedLoop>(written), loop);
}

TEST(LoopJson, ReadsTheStoredForm) {
  const SavedLoop loop = fromJson<SavedLoop>(minimalLoopJson());
  EXPECT_EQ(loop.id.text(), loopId);
  EXPECT_EQ(loop.meter, MusicalMeter::sixEight);
  EXPECT_EQ(loop.bpm, 96.5);
  EXPECT_EQ(loop.createdAt.referenceSeconds, 736252200.5);
  ASSERT_EQ(loop.layers.size(), 1u);
  const TimedMIDIEvent& event = loop.layers[0].events.at(0);
  EXPECT_EQ(event.id.text(), eventId);
  EXPECT_EQ(event.kind(), MIDIMessageKind::noteOn);
  EXPECT_EQ(event.data1, 60);
  EXPECT_FALSE(loop.key);
  EXPECT_FALSE(loop.audioStems);
  // With no stored playback source and no stems, the effective source falls back to MIDI.
  EXPECT_EQ(loop.effectivePlaybackSource(), LoopPlaybackSource::midi);
}

TEST(LoopJson, NullOptionalsReadAsAbsentAndUnknownKeysAreIgnored) {
  Json stored = minimalLoopJson();
  // Assigning null keeps the key in the object, so this is a different input from
  // minimalLoopJson(), where the keys are missing.
  for (const char* key : {"key", "associatedProgressionID", "audioStems", "playbackSource"}) stored[key] = nullptr;
  // Unknown keys are placed both at the top and deep inside an event, because each level is
  // decoded from its own object.
  stored["futureField"] = {1, 2, 3};
  stored["layers"][0]["events"][0]["channelHint"] = "x";
  stored["chordSegments"] =
      Json::array({{{"id", eventId}, {"start", 0}, {"end", 1}, {"name", "C"}, {"roman", nullptr}}});
  const SavedLoop loop = fromJson<SavedLoop>(stored);
  EXPECT_FALSE(loop.key || loop.associatedProgressionID || loop.audioStems || loop.playbackSource);
  ASSERT_EQ(loop.chordSegments.size(), 1u);
  EXPECT_EQ(loop.chordSegments[0].roman, std::nullopt);
  // The segment's start was stored as the integer 0; a whole number has to be accepted where a
  // double is expected.
  EXPECT_EQ(loop.chordSegments[0].start, 0.0);
}

// An empty list and an absent one are different values and must stay apart when read. The stored
// choice of audio has no stem to play, so the effective source is still MIDI.
TEST(LoopJson, AnEmptyStemListStaysAList) {
  Json stored = minimalLoopJson();
  stored["audioStems"] = Json::array();
  stored["playbackSource"] = "audio";
  const SavedLoop loop = fromJson<SavedLoop>(stored);
  ASSERT_TRUE(loop.audioStems);
  EXPECT_TRUE(loop.audioStems->empty());
  EXPECT_EQ(loop.effectivePlaybackSource(), LoopPlaybackSource::midi);
}

TEST(LoopJson, DatesReadInAllThreeForms) {
  Json stored = minimalLoopJson();
  // Reference seconds count from the start of 2001 UTC, which is 978307200 in Unix time, so this
  // value becomes 978307260.5 - 978307200 = 60.5.
  stored["createdAt"] = 978307260.5; // Unix seconds
  stored["updatedAt"] = "2001-01-01T00:01:00.250Z";
  const SavedLoop loop = fromJson<SavedLoop>(stored);
  EXPECT_DOUBLE_EQ(loop.createdAt.referenceSeconds, 60.5);
  EXPECT_DOUBLE_EQ(loop.updatedAt.referenceSeconds, 60.25);
  // Whatever form a date was read from, it is written back as the object with referenceSeconds.
  EXPECT_EQ(toJson(loop)["updatedAt"], (Json{{"referenceSeconds", loop.updatedAt.referenceSeconds}}));
}

TEST(LoopJson, UnreadableLoopsFail) {
  struct Case {
    const char* what;
    const char* pointer;
    std::optional<Json> value; // none: the key is removed
  };
  // Each row makes one change to a loop that otherwise reads, so a failure can only come from that
  // change. An empty optional removes the key, while Json(nullptr) stores a null. The number
  // 4294967296 is 2 to the power 32, one more than 32 bits can hold.
  const Case cases[] = {
      {"no chordSegments", "/chordSegments", std::nullopt},
      {"no name", "/name", std::nullopt},
      {"null required key", "/bpm", Json(nullptr)},
      {"no layer muted", "/layers/0/muted", std::nullopt},
      {"no event data2", "/layers/0/events/0/data2", std::nullopt},
      {"status 300", "/layers/0/events/0/status", 300},
      {"negative data1", "/layers/0/events/0/data1", -1},
      {"fractional status", "/layers/0/events/0/status", 144.5},
      {"meter 12/8", "/meter", "12/8"},
      {"meter 5/4", "/meter", "5/4"},
      {"playback source", "/playbackSource", "tape"},
      {"bpm as text", "/bpm", "120"},
      {"layers not a list", "/layers", Json::object()},
      {"lower-level wrong type", "/layers/0/isBase", 1},
      {"bad uuid", "/id", "not-a-uuid"},
      {"bad date", "/createdAt", "yesterday"},
      {"date object without seconds", "/createdAt", Json::object()},
      {"key without lock", "/key", Json{{"tonic", "C"}, {"mode", "major"}}},
      {"key mode", "/key", Json{{"tonic", "C"}, {"mode", "dorian"}, {"locked", false}}},
      {"schema version too wide", "/schemaVersion", 4294967296LL},
      {"incomplete stem", "/audioStems", Json::array({Json{{"id", eventId}}})},
      {"segment without end", "/chordSegments", Json::array({Json{{"id", eventId}, {"start", 0}, {"name", "C"}}})},
  };
  for (const Case& c : cases) {
    Json stored = minimalLoopJson();
    const Json::json_pointer pointer(c.pointer);
    // Assigning through a pointer also creates a key that the minimal loop lacks, such as /key.
    // Removal needs the parent: /layers/0/muted erases "muted" from the object at /layers/0.
    if (c.value)
      stored[pointer] = *c.value;
    else
      stored[pointer.parent_pointer()].erase(pointer.back());
    EXPECT_THROW(fromJson<SavedLoop>(stored), DecodingError) << c.what;
  }
}

TEST(LoopJson, EnvelopeHoldsTheLoopList) {
  // The two loops differ in their random identifiers, so a swapped order would fail the
  // comparison.
  const std::vector<SavedLoop> loops = {fullLoop(), fullLoop()};
  const Json written = LoopsFile::toJson(loops);
  EXPECT_EQ(written["schemaVersion"], 2);
  EXPECT_EQ(LoopsFile::fromJson(Json::parse(written.dump())), loops);
}

TEST(LoopJson, OneBadLoopFailsTheWholeEnvelope) {
  Json broken = minimalLoopJson();
  broken["meter"] = "12/8";
  // The row with a good loop beside a broken one must throw as well: nothing is salvaged on this
  // path.
  const Json cases[] = {
      Json::array({minimalLoopJson()}),                        // a bare list
      Json{{"values", Json::array()}},                         // no version
      Json{{"schemaVersion", 2}},                              // no values
      Json{{"schemaVersion", "2"}, {"values", Json::array()}}, // version as text
      Json{{"schemaVersion", 2}, {"values", Json::array({minimalLoopJson(), broken})}},
      Json{{"schemaVersion", 2}, {"values", minimalLoopJson()}}, // values not a list
  };
  for (const Json& envelope : cases) EXPECT_THROW(LoopsFile::fromJson(envelope), DecodingError) << envelope;
  // The version has to be present and a number, but a value other than 2 is accepted.
  EXPECT_EQ(LoopsFile::fromJson(Json{{"schemaVersion", 7}, {"values", Json::array()}}).size(), 0u);
}

} // namespace zemtrio
