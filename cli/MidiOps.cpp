// Batch operations of MIDI input: classify (a message's kind) and decodeEventList (the platform's Universal
// MIDI Packet event lists as MIDI 1.0 channel messages).

#include "AnswerBudget.h"
#include "Groups.h"
#include "JsonArgs.h"
#include "UsageError.h"

#include "midi/MIDIMessageKind.h"
#include "platform/midi/MIDIEventList.h"
#include "platform/midi/MIDIEventListDecoder.h"

#include <cstdint>
#include <limits>
#include <string>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

std::uint8_t byteArgument(const Json& request, const std::string& key) {
  const int value = JsonArgs::integer(request, key);
  if (value < 0 || value > 255) throw UsageError("\"" + key + "\" must be a byte 0-255");
  return static_cast<std::uint8_t>(value);
}

// Exact: host times never pass through a double.
std::uint64_t hostTime(const Json& value, const std::string& key) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  throw UsageError("\"" + key + "\" must be a whole number 0-18446744073709551615");
}

std::uint32_t word(const Json& value) {
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max())
    return static_cast<std::uint32_t>(value.get<std::uint64_t>());
  throw UsageError("\"words\" must hold whole numbers 0-4294967295");
}

const Json& list(const Json& object, const std::string& key) {
  const Json& value = JsonArgs::required(object, key);
  if (!value.is_array()) throw UsageError("\"" + key + "\" must be a list");
  return value;
}

MIDIEventList eventList(const Json& request) {
  MIDIEventList decoded;
  for (const Json& packet : list(request, "packets")) {
    if (!packet.is_object()) throw UsageError("a packet must be {\"timeStamp\", \"words\"}");
    MIDIEventPacket& into = decoded.packets.emplace_back();
    into.timeStamp = hostTime(JsonArgs::required(packet, "timeStamp"), "timeStamp");
    for (const Json& value : list(packet, "words")) into.words.push_back(word(value));
  }
  return decoded;
}

Json toJson(const MIDIMessage& message) {
  return {{"hostTime", message.hostTime},
          {"status", message.status},
          {"data1", message.data1},
          {"data2", message.data2},
          {"kind", toString(message.kind())}};
}

Json classify(const Json& request) {
  // data1 must be a byte as well, though the kind depends on the status and data2 only.
  byteArgument(request, "data1");
  return toString(classifyMIDIMessage(byteArgument(request, "status"), byteArgument(request, "data2")));
}

// Each word begins at most one message.
std::size_t wordCount(const MIDIEventList& list) {
  std::size_t words = 0;
  for (const MIDIEventPacket& packet : list.packets) words += packet.words.size();
  return words;
}

Json decodeEventList(const Json& request) {
  Json messages = Json::array();
  const std::uint64_t now = hostTime(JsonArgs::required(request, "now"), "now");
  const MIDIEventList list = eventList(request);
  AnswerBudget(AnswerBudget::records, "messages").spend(wordCount(list));
  for (const MIDIMessage& message : MIDIEventListDecoder::decode(list, now)) messages.push_back(toJson(message));
  return messages;
}

} // namespace

void addMidiOps(BatchOpTable& ops) {
  ops["classify"] = {{"status", "data1", "data2"}, classify};
  ops["decodeEventList"] = {{"packets", "now"}, decodeEventList};
}

} // namespace zemtrio
