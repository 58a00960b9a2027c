/*
 * Sends lines of text through runBatch and checks the JSON answers: their order, recovery after
 * bad lines, limits on depth and length, refusal of unknown keys and the wording of errors. Tests
 * of the loop itself use runLines, which builds a table of two small ops, while tests of the real
 * operations take allBatchOps. Both ways end in answersOf, which splits the output so that an
 * answer can be matched to its request by index.
 */
#include "Batch.h"
#include "Groups.h"
#include "UsageError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

// The streams are in memory, so the batch has ended before the first answer is read. An output
// line that is not JSON makes Json::parse throw, which fails the test.
std::vector<Json> answersOf(const BatchOpTable& ops, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  runBatch(ops, in, out);
  std::vector<Json> answers;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) answers.push_back(Json::parse(line));
  return answers;
}

std::vector<Json> runLines(const std::string& input) {
  BatchOpTable ops;
  // The first braces hold the keys the op reads besides "op". The value is handed back unchanged,
  // so a test sees what the parser made of it.
  ops["echo"] = {{"value"}, [](const Json& request) { return request.at("value"); }};
  // The text of the exception is expected back as the error of the answer.
  ops["fail"] = {{}, [](const Json&) -> Json { throw UsageError("cannot"); }};
  return answersOf(ops, input);
}

// {"op": "echo", "value": V} with V that many lists deep, so that the request nests one level more.
std::string echoNested(std::size_t lists) {
  // With 2 lists the value is [[]], which makes three levels together with the request object.
  return R"({"op": "echo", "value": )" + std::string(lists, '[') + std::string(lists, ']') + "}\n";
}

const std::string marker = "Q7X-CALLER-TEXT";

} // namespace

TEST(Batch, AnswersEveryLineInOrderAndGoesOnAfterBadLines) {
  const auto answers = runLines("{\"op\":\"echo\",\"value\":1}\n"
                                "not json\n"
                                "[1,2]\n"
                                "{\"value\":1}\n"
                                "{\"op\":\"nope\"}\n"
                                "{\"op\":\"fail\"}\n"
                                "{\"op\":\"echo\"}\n"
                                "{\"op\":\"echo\",\"value\":18446744073709551615}\n");
  ASSERT_EQ(answers.size(), 8u);
  EXPECT_EQ(answers[0], (Json{{"ok", true}, {"result", 1}}));
  for (std::size_t i = 1; i <= 6; ++i) {
    EXPECT_EQ(answers[i]["ok"], false) << i;
    EXPECT_TRUE(answers[i]["error"].is_string()) << i;
  }
  EXPECT_EQ(answers[5]["error"], "cannot");
  // 2^64 - 1 has no exact double, so a detour through floating point would change it.
  EXPECT_EQ(answers[7]["result"].get<std::uint64_t>(), 18446744073709551615ULL);
}

TEST(Batch, RequestsNestUpTo64LevelsAndDeeperOnesAreRefusedWithoutEndingTheBatch) {
  // The last deep line is never closed. It too must be refused for its depth, since the loop below
  // looks for the limit 64 in its error.
  const auto answers = runLines(echoNested(63) + echoNested(64) + echoNested(300'000) + std::string(300'000, '[') +
                                "\n" + "{\"op\":\"echo\",\"value\":2}\n");
  ASSERT_EQ(answers.size(), 5u);
  EXPECT_EQ(answers[0]["ok"], true) << "the request object and 63 lists are 64 levels";
  for (std::size_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(answers[i]["ok"], false) << i;
    EXPECT_NE(answers[i]["error"].get<std::string>().find("64"), std::string::npos) << answers[i];
  }
  EXPECT_EQ(answers[4], (Json{{"ok", true}, {"result", 2}}));
}

TEST(Batch, AnOverlongLineIsRefusedUnreadAndTheBatchGoesOn) {
  // The limit is 64 * 1024 * 1024 = 67108864 bytes, so this line is one byte too long.
  const std::string overLimit(64 * 1024 * 1024 + 1, 'a');
  const auto answers = runLines(overLimit + "\n{\"op\":\"echo\",\"value\":3}");
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0],
            (Json{{"ok", false}, {"error", "a request line holds at most 67108864 bytes; split the request"}}));
  EXPECT_EQ(answers[1], (Json{{"ok", true}, {"result", 3}})) << "a last line without a newline is answered";
}

TEST(Batch, TopLevelKeysAnOpDoesNotReadAreRefusedByName) {
  const auto answers = runLines(R"({"op": "echo", "value": 1, "valeu": 2})"
                                "\n"
                                R"({"op": "fail", "value": 1})"
                                "\n"
                                R"({"op": "echo", "value": {"anyKey": 1}})"
                                "\n");
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], (Json{{"ok", false}, {"error", "unknown key \"valeu\" for this op; its keys are value"}}));
  EXPECT_EQ(answers[1], (Json{{"ok", false}, {"error", "unknown key \"value\" for this op; its keys are none"}}));
  EXPECT_EQ(answers[2]["ok"], true) << "keys inside a value are the reader's business";
}

TEST(Batch, EveryOpOfTheCommandRefusesAKeyItDoesNotRead) {
  const BatchOpTable ops = allBatchOps();
  for (const auto& [name, op] : ops) {
    // The request also lacks whatever other keys the op needs, so the unknown key has to be
    // reported ahead of a missing one.
    const auto answers = answersOf(ops, Json{{"op", name}, {"colour", 1}}.dump() + "\n");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["ok"], false) << name;
    EXPECT_NE(answers[0]["error"].get<std::string>().find("unknown key \"colour\""), std::string::npos)
        << name << ": " << answers[0];
  }
}

// Whatever a caller sends (a name, a value, a long key or number, a stored text, broken JSON) comes back in no
// error message.
TEST(Batch, ErrorsNeverQuoteWhatTheCallerSent) {
  Json snapshot = Json::parse(R"({"steps": [], "key": {"tonic": "C", "mode": "major", "locked": false}, "bpm": 120,
      "accompaniment": true, "melody": false, "difficulty": "beginner", "soloLoop": "once", "seed": 1,
      "instrument": "piano", "ukuleleStyle": "island"})");
  snapshot["style"] = marker;
  Json loop = Json::parse(R"({"schemaVersion": 2, "id": "0F3C9A2E-1B7D-4C55-9E21-6A8B4D2C1E90", "name": "Groove",
      "createdAt": 0, "updatedAt": 0, "bpm": 120, "duration": 2, "layers": [], "chordSegments": []})");
  loop["meter"] = marker;
  // The loop goes into the stored envelope with its bad meter; dumping it twice below turns it
  // into a JSON string that holds JSON.
  const Json loops = {{"schemaVersion", 2}, {"values", {loop}}};
  const std::string bank = R"({"samples": {}, "envelope": "piano", "gain": 1})";
  const std::string longKey(300, 'k');
  // A 1, 300 zeros and e400 make 10^700, far beyond the range of a double.
  const std::string longNumber = std::string(1, '1') + std::string(300, '0') + "e400";
  // The caller's text sits in a different place each time: as an op name, a key, stray text after
  // a value, a number, a style, or inside a snapshot, a stored text or a bank.
  const std::vector<std::string> requests = {
      R"({"op": ")" + marker + R"("})",
      R"({"op": "spell", "pitchClass": 1, "keyTonic": "C", ")" + longKey + R"(": 1})",
      R"({"op": "spell", "pitchClass": 1, "keyTonic": "C" )" + marker + "}",
      R"({"op": "isBlackKey", "midi": )" + longNumber + "}",
      R"({"op": "accompaniment", "voicing": [60], "rootPitchClass": 0, "barDuration": 2, "style": ")" + marker +
          R"("})",
      R"({"op": "sequence", "snapshot": )" + snapshot.dump() + R"(, "actions": []})",
      R"({"op": "decodeLoops", "text": )" + Json(loops.dump()).dump() + "}",
      R"({"op": "decodeLoops", "text": )" + Json("{\"schemaVersion\": " + marker + "}").dump() + "}",
      R"({"op": "render", "sampleRate": 44100, "channels": 1, "bank": )" + bank + R"(, "actions": [{")" + longKey +
          R"(": [[1]]}]})",
      R"({"op": "render", "sampleRate": 44100, "channels": 1, "bank": {"samples": {")" + marker +
          R"(": {}}, "envelope": "piano", "gain": 1}, "actions": []})",
  };
  const BatchOpTable ops = allBatchOps();
  for (const std::string& request : requests) {
    std::string line = request;
    // A newline inside a request would split it into two batch lines and break the count of one
    // answer.
    std::replace(line.begin(), line.end(), '\n', ' ');
    const auto answers = answersOf(ops, line + "\n");
    ASSERT_EQ(answers.size(), 1u) << request;
    EXPECT_EQ(answers[0]["ok"], false) << request;
    const std::string error = answers[0]["error"];
    EXPECT_EQ(error.find(marker), std::string::npos) << error;
    // The long key and the long number both have 300 characters or more, so a message that quoted
    // either in full could not stay below 250.
    EXPECT_LT(error.size(), 250u) << error;
  }
}

} // namespace zemtrio
