/*
 * Sends loop operations through the real batch loop, one JSON request line at a time, and compares
 * the JSON that comes back. Small builders make events, layers and a whole loop in stored form; a
 * request goes through a shared helper, and two wrappers around it check whether it was accepted
 * and hand on the result or the error text. Each request gets its own operation table and streams,
 * so only the event id counter carries over from one test to the next. Besides plain results, the
 * tests pin the limits on answer size, mostly just above or exactly at the edge.
 */
#include "Batch.h"
#include "Groups.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zemtrio {

using Json = nlohmann::json;

namespace {

// dump() escapes line breaks inside strings, so the request stays on one line. Json::parse refuses
// trailing content, so a second answer line would make the test fail here.
Json ask(const Json& request) {
  BatchOpTable ops;
  addLoopOps(ops);
  std::istringstream in(request.dump() + "\n");
  std::ostringstream out;
  runBatch(ops, in, out);
  return Json::parse(out.str());
}

Json result(const Json& request) {
  const Json answer = ask(request);
  EXPECT_EQ(answer["ok"], true) << answer;
  return answer["result"];
}

// The check that the request was refused is made in here, so callers that ignore the returned text
// still test something. An answer without an error text gives "", which a search for a message
// then reports as missing.
std::string failure(const Json& request) {
  const Json answer = ask(request);
  EXPECT_EQ(answer["ok"], false) << answer;
  return answer.value("error", "");
}

// Shared by all tests and never reset, so the id an event gets depends on what ran before.
// Expected values must reuse the event object itself instead of spelling out its id.
int idCounter = 0;

Json event(double time, int status, int data1, int data2) {
  char id[40];
  // The prefix has 24 characters and the padded counter adds 12, so the 36 characters and their
  // terminator fit in the 40 bytes.
  std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", ++idCounter);
  return {{"id", id}, {"time", time}, {"status", status}, {"data1", data1}, {"data2", data2}};
}

// The id is the same for each layer and each is marked as base, even where one request holds two
// of them.
Json layer(const Json& events, bool muted = false) {
  return {{"id", "11111111-1111-4111-8111-111111111111"},
          {"name", "Base"},
          {"events", events},
          {"muted", muted},
          {"isBase", true}};
}

// One bar: four beats of 0.5 s at 120 bpm fill the duration of 2. The dates are in the form that
// decodeLoops answers with, so DecodeLoops can compare its result with this object directly.
Json groove() {
  return {{"schemaVersion", 2},
          {"id", "0F3C9A2E-1B7D-4C55-9E21-6A8B4D2C1E90"},
          {"name", "Groove"},
          {"createdAt", {{"referenceSeconds", 10}}},
          {"updatedAt", {{"referenceSeconds", 20}}},
          {"bpm", 120},
          {"meter", "4/4"},
          {"duration", 2},
          {"layers", {layer({event(0, 0x90, 60, 100), event(0.5, 0x80, 60, 0)})}},
          {"chordSegments", Json::array()}};
}

} // namespace

TEST(LoopOps, Trim) {
  const Json events = {event(1, 0x90, 60, 100), event(3.2, 0x80, 60, 0)};
  // With nothing left open the length is the time of the last event, 3.2; with something still
  // open it is the whole stop time, 5.
  EXPECT_EQ(result({{"op", "trim"}, {"events", events}, {"stopTime", 5}, {"hasOpenState", false}}), 3.2);
  EXPECT_EQ(result({{"op", "trim"}, {"events", events}, {"stopTime", 5}, {"hasOpenState", true}}), 5.0);
  // A status of 300 does not fit in a byte. The request after it leaves out hasOpenState, which
  // has no default.
  failure({{"op", "trim"}, {"events", {event(1, 300, 60, 100)}}, {"stopTime", 5}, {"hasOpenState", false}});
  failure({{"op", "trim"}, {"events", events}, {"stopTime", 5}});
}

TEST(LoopOps, QuantizeAnswersTheEventsInTheirStoredForm) {
  const Json on = event(0.3, 0x90, 60, 100);
  const Json off = event(0.6, 0x80, 60, 0);
  // The events go in with the later one first and must come back in time order. At strength 0.5
  // the note-on moves half of the way from 0.3 to the grid point 0.25, giving 0.275. The note-off
  // moves by the same -0.025, to 0.575, so the note keeps its length of 0.3 instead of having its
  // end pulled to the grid separately.
  const Json answer = result(
      {{"op", "quantize"}, {"events", {off, on}}, {"bpm", 120}, {"duration", 4}, {"strength", 0.5}, {"division", 4}});
  Json expectedOn = on;
  expectedOn["time"] = 0.275;
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer[0], expectedOn);
  EXPECT_DOUBLE_EQ(answer[1]["time"].get<double>(), 0.575);
  failure({{"op", "quantize"}, {"events", {on}}, {"bpm", 120}, {"duration", 4}, {"strength", 1}, {"division", 0.5}});
}

TEST(LoopOps, AnalyzeTwoChords) {
  Json events = Json::array();
  for (int note : {60, 64, 67}) {
    events.push_back(event(0, 0x90, note, 90));
    events.push_back(event(1, 0x80, note, 0));
    events.push_back(event(1, 0x90, note + 7, 90));
    // A note-on with velocity 0 counts as a release in MIDI, so the second chord ends this way.
    // Key 67 belongs to both chords, and its new press at 1 stands in the list before its release
    // at 1; the segment must still be named G.
    events.push_back(event(2, 0x90, note + 7, 0));
  }
  const Json request = {{"op", "analyze"}, {"layers", {layer(events)}}, {"duration", 2}, {"bpm", 120}};
  Json answer = result(request);
  EXPECT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer["key"], (Json{{"tonic", "C"}, {"mode", "major"}, {"locked", false}}));
  ASSERT_EQ(answer["chordSegments"].size(), 2u);
  // Ids are left out of the comparison; the remaining fields must match exactly, so an added field
  // would fail the test too.
  for (Json& segment : answer["chordSegments"]) segment.erase("id");
  EXPECT_EQ(answer["chordSegments"], (Json{{{"start", 0.0}, {"end", 1.0}, {"name", "C"}, {"roman", "I"}},
                                           {{"start", 1.0}, {"end", 2.0}, {"name", "G"}, {"roman", "V"}}}));

  Json hinted = request;
  hinted["keyHint"] = {{"tonic", "G"}, {"mode", "major"}, {"locked", true}};
  EXPECT_EQ(result(hinted)["key"], hinted["keyHint"]);
  EXPECT_EQ(result(hinted)["chordSegments"][0]["roman"], "IV");

  Json muted = request;
  muted["layers"][0]["muted"] = true;
  EXPECT_EQ(result(muted), (Json{{"key", nullptr}, {"chordSegments", Json::array()}}));
}

TEST(LoopOps, AnalyzeRefusesALoopThatCouldHoldMoreThanTheLimitOfSegments) {
  Json events = Json::array();
  // The loop has 50002 events, fewer than the 100000 segments named in the refusal, so the limit
  // is judged by what the loop could give and not by a count of finished segments.
  for (int i = 0; i < 25'001; ++i) {
    events.push_back(event(i, 0x90, 60, 90));
    events.push_back(event(i + 0.5, 0x80, 60, 0));
  }
  const Json request = {{"op", "analyze"}, {"layers", {layer(events)}}, {"duration", 25'002}, {"bpm", 120}};
  EXPECT_NE(failure(request).find("100000 chord segments"), std::string::npos);
}

TEST(LoopOps, PlaybackEventsAcrossABoundary) {
  const Json on = event(0.5, 0x90, 60, 100);
  const Json request = {{"op", "playbackEvents"},
                        {"layers", {layer({on, event(1, 0x80, 60, 0)})}},
                        {"loopDuration", 2},
                        {"after", 1.9},
                        {"through", 2.6}};
  // The window runs from 1.9 to 2.6 over a loop of 2: the note-on at 0.5 sounds again at 2.5,
  // while the note-off falls at 1 and 3, both outside.
  EXPECT_EQ(result(request), (Json{{{"absoluteTime", 2.5}, {"event", on}}}));
  Json huge = request;
  huge["through"] = 1e12;
  failure(huge);
  // A loop without length has nothing to repeat, so even the huge window gives an empty list
  // instead of a refusal.
  huge["loopDuration"] = 0;
  EXPECT_EQ(result(huge), Json::array());
}

TEST(LoopOps, PlaybackEventsRefusesAWindowThatCouldHoldMoreThanTheLimit) {
  Json events = Json::array();
  for (int i = 0; i < 11; ++i) events.push_back(event(0.05 * i, 0x90, 60 + i, 100));
  const Json oneEvent = {event(0.5, 0x90, 60, 100)};
  // 11 events over 10000 passes: up to 110000 events.
  const Json request = {
      {"op", "playbackEvents"}, {"layers", {layer(events)}}, {"loopDuration", 1}, {"after", 0}, {"through", 10'000}};
  EXPECT_NE(failure(request).find("100000 events"), std::string::npos);
  Json mostlyMuted = request;
  // The muted layer alone would exceed the limit again. The other layer sounds once in each of the
  // 10000 passes, which gives exactly 10000 events.
  mostlyMuted["layers"] = {layer(events, true), layer(oneEvent)};
  EXPECT_EQ(result(mostlyMuted).size(), 10'000u) << "muted events do not count";
}

TEST(LoopOps, MidiFileAnswersLowerCaseHex) {
  // The whole file is pinned, so a change in the order or timing of what is written shows up here.
  // The event ids differ with the order of the tests, yet this text is fixed: they must not reach
  // the file.
  EXPECT_EQ(result({{"op", "midiFile"}, {"loop", groove()}}), std::string("4d546864000000060001000201e0"
                                                                          "4d54726b0000001e"
                                                                          "00ff030647726f6f7665"
                                                                          "00ff510307a120"
                                                                          "00ff580404021808"
                                                                          "8f00ff2f00"
                                                                          "4d54726b00000016"
                                                                          "00ff03044261736500903c64"
                                                                          "8360803c00"
                                                                          "8b20ff2f00"));
  Json empty = groove();
  empty["layers"] = Json::array();
  EXPECT_EQ(ask({{"op", "midiFile"}, {"loop", empty}}), (Json{{"ok", false}, {"error", "noLayers"}}));
  Json broken = groove();
  broken["meter"] = "5/4";
  failure({{"op", "midiFile"}, {"loop", broken}});
}

TEST(LoopOps, DecodeLoops) {
  const Json loop = groove();
  Json stored = loop;
  // Text dates are accepted too: ten seconds after the start of 2001 in UTC is the same moment as
  // referenceSeconds 10. The null audioStems and the unknown key must be dropped, as the result
  // has to equal the plain loop.
  stored["createdAt"] = "2001-01-01T00:00:10Z";
  stored["audioStems"] = nullptr;
  stored["extra"] = true;
  const Json envelope = {{"schemaVersion", 2}, {"values", {stored}}};
  EXPECT_EQ(result({{"op", "decodeLoops"}, {"text", envelope.dump()}}), Json::array({loop}));

  Json badMeter = envelope;
  badMeter["values"][0]["meter"] = "12/8";
  // In turn: a bare list without the envelope, an envelope without a version, an unknown meter,
  // text cut off in the middle, no text at all, and values that are not a list.
  const Json failures[] = {Json::array({loop}).dump(),
                           Json{{"values", Json::array()}}.dump(),
                           badMeter.dump(),
                           "{\"schemaVersion\": 2, \"values\": [",
                           "",
                           Json{{"schemaVersion", 2}, {"values", 3}}.dump()};
  for (const Json& text : failures) EXPECT_FALSE(failure({{"op", "decodeLoops"}, {"text", text}}).empty()) << text;
  // The envelope itself is valid, but it is passed as an object where the operation takes text.
  failure({{"op", "decodeLoops"}, {"text", envelope}});
}

// A loop and its layer count as records beside the events: 100000 in all answer, one more is refused unread.
TEST(LoopOps, DecodeLoopsAndQuantizeAnswerAtMostTheLimitOfRecords) {
  for (const std::size_t eventCount : {std::size_t{99'998}, std::size_t{99'999}}) {
    Json events = Json::array();
    for (std::size_t i = 0; i < eventCount; ++i)
      events.push_back(event(static_cast<double>(i) * 0.001, i % 2 ? 0x80 : 0x90, 60, i % 2 ? 0 : 100));
    Json loop = groove();
    // The events reach almost 100 s, far past the 2 s of the groove, so the duration is raised to
    // hold them.
    loop["duration"] = 200;
    loop["layers"][0]["events"] = events;
    const Json decode = {{"op", "decodeLoops"}, {"text", Json{{"schemaVersion", 2}, {"values", {loop}}}.dump()}};
    const Json quantize = {{"op", "quantize"}, {"events", events}, {"bpm", 120},
                           {"duration", 200},  {"strength", 1},    {"division", 4}};
    if (eventCount == 99'998) {
      EXPECT_EQ(result(decode)[0]["layers"][0]["events"].size(), eventCount);
      EXPECT_EQ(result(quantize).size(), eventCount);
    } else {
      EXPECT_NE(failure(decode).find("more than 100000 records (loops, layers, events"), std::string::npos);
    }
  }
  Json events = Json::array();
  // Quantize receives bare events, with no loop or layer to count beside them, so it takes 100001
  // events to pass its limit.
  for (int i = 0; i < 100'001; ++i) events.push_back(event(i * 0.001, 0x90, 60, 100));
  EXPECT_NE(
      failure(
          {{"op", "quantize"}, {"events", events}, {"bpm", 120}, {"duration", 200}, {"strength", 1}, {"division", 4}})
          .find("more than 100000 events"),
      std::string::npos);
}

} // namespace zemtrio
