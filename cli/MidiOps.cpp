// Batch operations of MIDI input: classify (a message's kind) and decodeEventList (the platform's Universal
// MIDI Packet event lists as MIDI 1.0 channel messages).

#include "AnswerBudget.h"
#include "Groups.h"
#include "JsonArgs.h"

#include "UsageError.h"
#include "codec/JsonCoding.h"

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
  return JsonArgs::read(request, key, [&](const Json& value) { return JsonCoding::readInt<std::uint8_t>(value, key); });
}

MIDIEventList eventList(const Json& request) {
  MIDIEventList decoded;
  for (const Json& packet : JsonArgs::list(request, "packets")) {
    if (!packet.is_object()) throw UsageError("a packet must be {\"timeStamp\", \"words\"}");
    MIDIEventPacket& into = decoded.packets.emplace_back();
    // Host times are exact: never through a double.
    into.timeStamp = JsonArgs::unsignedInteger(packet, "timeStamp");
    into.words = JsonArgs::read(
        packet, "words", [](const Json& value) { return JsonCoding::readIntList<std::uint32_t>(value, "words"); });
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
  const std::uint64_t now = JsonArgs::unsignedInteger(request, "now");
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
