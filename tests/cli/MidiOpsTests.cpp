// The MIDI batch operations of CLI.md, called through the batch loop.

#include "Batch.h"
#include "Groups.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

// Takes the request as text, not as a JSON value, so that the tests can write numbers and broken
// fields exactly as a caller would.
Json ask(const std::string& request) {
  BatchOpTable ops;
  addMidiOps(ops);
  std::istringstream in(request + "\n");
  std::ostringstream out;
  runBatch(ops, in, out);
  return Json::parse(out.str());
}

// A refusal is reported together with the request, since several tests call this in a loop.
Json result(const std::string& request) {
  const Json answer = ask(request);
  EXPECT_EQ(answer["ok"], true) << request << " -> " << answer;
  return answer["result"];
}

} // namespace

TEST(MidiOps, ClassifyNamesTheKindOfAMessage) {
  // A note-on with data2 0 counts as a note-off: 0x93 with 0 does, 0x9F with 1 does not. The low
  // four bits are the channel and do not change the kind. 0x40 is below 0x80 and so no status byte
  // at all, yet it is answered as "other" and not refused.
  const struct {
    int status;
    int data2;
    const char* kind;
  } cases[] = {{0x90, 100, "noteOn"},      {0x9F, 1, "noteOn"},
               {0x93, 0, "noteOff"},       {0x80, 64, "noteOff"},
               {0xA2, 10, "polyPressure"}, {0xB0, 127, "controlChange"},
               {0xC5, 0, "programChange"}, {0xD0, 3, "channelPressure"},
               {0xEF, 64, "pitchBend"},    {0xF8, 0, "other"},
               {0x40, 0, "other"}};
  for (const auto& c : cases) {
    const Json request = {{"op", "classify"}, {"status", c.status}, {"data1", 60}, {"data2", c.data2}};
    EXPECT_EQ(result(request.dump()), c.kind) << c.status;
  }
}

TEST(MidiOps, ClassifyRefusesWhatIsNotAByte) {
  // One above a byte, one below, a missing data2, and a number given as a string.
  for (const char* request :
       {R"({"op":"classify","status":256,"data1":0,"data2":0})",
        R"({"op":"classify","status":144,"data1":-1,"data2":0})", R"({"op":"classify","status":144,"data1":60})",
        R"({"op":"classify","status":"144","data1":60,"data2":1})"})
    EXPECT_EQ(ask(request)["ok"], false) << request;
}

TEST(MidiOps, DecodeEventListGivesChannelMessagesWithExactHostTimes) {
  // A note-on stamped 0; a 64-bit SysEx message whose second word looks like a note-on, a note-on, a timing
  // clock and a note-off. 2^53 + 1 has no double of its own.
  const Json answer = result(Json::parse(R"({"op":"decodeEventList","now":18446744073709551615,"packets":[
      {"timeStamp":0,"words":[546323556]},
      {"timeStamp":9007199254740993,"words":[805306368,546323556,546323556,284688384,545274880]}]})")
                                 .dump());
  // The packet stamped 0 takes the time given as now, here the largest 64-bit value; the others
  // keep their own stamp.
  const Json expected = Json::parse(R"([
      {"hostTime":18446744073709551615,"status":144,"data1":60,"data2":100,"kind":"noteOn"},
      {"hostTime":9007199254740993,"status":144,"data1":60,"data2":100,"kind":"noteOn"},
      {"hostTime":9007199254740993,"status":128,"data1":60,"data2":0,"kind":"noteOff"}])");
  EXPECT_EQ(answer, expected);
  // The comparison above would accept a floating-point 9007199254740992, because the library
  // compares a float with an integer as doubles. Reading the integer catches that.
  EXPECT_EQ(answer[1]["hostTime"].get<std::uint64_t>(), 9007199254740993U);
}

TEST(MidiOps, DecodeEventListOfNothingIsAnEmptyList) {
  EXPECT_EQ(result(R"({"op":"decodeEventList","now":5,"packets":[]})"), Json::array());
  EXPECT_EQ(result(R"({"op":"decodeEventList","now":5,"packets":[{"timeStamp":7,"words":[]}]})"), Json::array());
}

TEST(MidiOps, DecodeEventListRefusesUnreadablePackets) {
  // In turn: no packets, a negative now, a fractional stamp, a word of 2^32 that needs 33 bits, a
  // packet without words, and an object where the list should be.
  for (const char* request :
       {R"({"op":"decodeEventList","now":1})", R"({"op":"decodeEventList","now":-1,"packets":[]})",
        R"({"op":"decodeEventList","now":1,"packets":[{"timeStamp":1.5,"words":[]}]})",
        R"({"op":"decodeEventList","now":1,"packets":[{"timeStamp":1,"words":[4294967296]}]})",
        R"({"op":"decodeEventList","now":1,"packets":[{"timeStamp":1}]})",
        R"({"op":"decodeEventList","now":1,"packets":{"timeStamp":1,"words":[]}})"})
    EXPECT_EQ(ask(request)["ok"], false) << request;
}

TEST(MidiOps, DecodeEventListRefusesMoreWordsThanTheLimitOfMessages) {
  // Each word is a complete note-on, so the number of words equals the number of messages: 100,000
  // are still answered, one more is refused.
  const auto request = [](std::size_t words) {
    return Json{{"op", "decodeEventList"},
                {"now", 1},
                {"packets", {{{"timeStamp", 1}, {"words", std::vector<std::uint32_t>(words, 546323556)}}}}}
        .dump();
  };
  EXPECT_EQ(result(request(100'000)).size(), 100'000u);
  const Json refused = ask(request(100'001));
  EXPECT_EQ(refused["ok"], false);
  EXPECT_NE(refused.value("error", "").find("100000 messages"), std::string::npos) << refused;
}

} // namespace zemtrio
