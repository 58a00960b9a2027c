/*
 * Reads and writes the file that holds the saved loops, as a version and a list of values. Reading
 * from a stream takes a fast path that builds events straight from the reader, without a document
 * for each. The small members of a layer or loop still go through a document, called a shell, and
 * the usual record readers. If the fast path refuses a loop, readAnyLoop goes back to its start
 * and reads it again as a document, so the fast path may be stricter than the file format.
 */
#include "codec/LoopsFile.h"

#include "codec/JsonCoding.h"
#include "codec/JsonPullReader.h"
#include "codec/LoopJson.h"
#include "codec/StoreDecoding.h"
#include "codec/StoreListReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zemtrio {

namespace {

using JsonCoding::Json;
using Unsupported = JsonPullReader::Unsupported;

std::uint8_t readDataByte(JsonPullReader& reader) {
  const JsonPullReader::Number number = reader.readNumber();
  // The form counts as well as the value: 1.0 and -1 are refused here just as 256 is.
  if (number.form != JsonPullReader::Number::Form::positiveWhole || number.positiveWhole > 0xFF) throw Unsupported{};
  return static_cast<std::uint8_t>(number.positiveWhole);
}

// The hot path: two million of these make a large store.
TimedMIDIEvent readEvent(JsonPullReader& reader) {
  // One bit for each member, 1 + 2 + 4 + 8 + 16 = 31, so seen equals all only when none is
  // missing, and a bit already set shows a repeat.
  enum Field : unsigned { id = 1, time = 2, status = 4, data1 = 8, data2 = 16, all = 31 };
  TimedMIDIEvent event;
  unsigned seen = 0;
  const auto once = [&](Field field) {
    if (seen & field) throw Unsupported{};
    seen |= field;
  };
  reader.beginObject();
  while (std::optional<std::string_view> key = reader.nextKey()) {
    if (*key == "id") {
      once(id);
      const std::optional<Uuid> parsed = Uuid::parse(reader.readString());
      if (!parsed) throw Unsupported{};
      event.id = *parsed;
    } else if (*key == "time") {
      once(time);
      event.time = reader.readNumber().asDouble();
    } else if (*key == "status") {
      once(status);
      event.status = readDataByte(reader);
    } else if (*key == "data1") {
      once(data1);
      event.data1 = readDataByte(reader);
    } else if (*key == "data2") {
      once(data2);
      event.data2 = readDataByte(reader);
    } else {
      // An unknown member is read past, not refused.
      reader.readValue();
    }
  }
  if (seen != all) throw Unsupported{};
  return event;
}

// A record's members but its one large list, as a document for the record's own reader, with the list read by
// `readList` and put back empty.
template <typename ReadList> Json recordShell(JsonPullReader& reader, const char* listKey, ReadList readList) {
  Json shell = Json::object();
  bool listRead = false;
  reader.beginObject();
  while (std::optional<std::string_view> key = reader.nextKey()) {
    if (*key == listKey) {
      if (listRead) throw Unsupported{};
      listRead = true;
      reader.beginArray();
      while (reader.nextElement()) readList();
    } else {
      std::string name(*key);
      // A document would silently keep the last of two equal keys, so a repeat is refused while it
      // can still be seen.
      if (shell.contains(name)) throw Unsupported{};
      shell[std::move(name)] = reader.readValue();
    }
  }
  if (!listRead) throw Unsupported{};
  // The record's reader requires this member, so the shell needs it even though its elements were
  // read elsewhere.
  shell[listKey] = Json::array();
  return shell;
}

LoopLayer readLayer(JsonPullReader& reader) {
  std::vector<TimedMIDIEvent> events;
  LoopLayer layer = fromJson<LoopLayer>(recordShell(reader, "events", [&] { events.push_back(readEvent(reader)); }));
  // Growing by push_back leaves spare capacity, which would otherwise stay with each layer for as
  // long as it is held.
  events.shrink_to_fit();
  layer.events = std::move(events);
  return layer;
}

SavedLoop readLoop(JsonPullReader& reader) {
  std::vector<LoopLayer> layers;
  const Json shell = recordShell(reader, "layers", [&] { layers.push_back(readLayer(reader)); });
  std::size_t skipped = 0;
  std::optional<SavedLoop> loop = StoreDecoding::loop(shell, skipped);
  // Only a loop read without anything skipped is kept; otherwise readAnyLoop reads it again and
  // does the counting.
  if (!loop || skipped > 0) throw Unsupported{};
  // Checked once the loop's length is known: its members may stand in any order.
  for (const LoopLayer& layer : layers)
    for (const TimedMIDIEvent& event : layer.events)
      if (!StoreDecoding::isPlayable(event, loop->duration)) throw Unsupported{};
  loop->layers = std::move(layers);
  return std::move(*loop);
}

// A loop as the fast reader reads it, else as StoreDecoding reads its document.
std::optional<SavedLoop> readAnyLoop(JsonPullReader& reader, std::uint64_t start, std::size_t depth,
                                     std::size_t& skipped) {
  try {
    return readLoop(reader);
  } catch (const Unsupported&) {
  } catch (const DecodingError&) {
  } catch (const Json::exception&) {
  }
  // A failure can come deep inside a layer, so both the place and the nesting are put back. This
  // is outside the try, so a throw from here on reaches the caller.
  reader.seek(start, depth);
  return StoreListReader<SavedLoop>::readAsDocument(reader, StoreDecoding::loop, skipped);
}

} // namespace

namespace LoopsFile {

Json toJson(const std::vector<SavedLoop>& loops) {
  return {{"schemaVersion", schemaVersion}, {"values", JsonCoding::writeRecords(loops)}};
}

std::vector<SavedLoop> fromJson(const Json& value) {
  using namespace JsonCoding;
  requireObject(value, "loops file");
  // The version has to be present and a whole number, but it does not change how the values are
  // read.
  readInt<int>(require(value, "schemaVersion"), "schemaVersion");
  return readRecords<SavedLoop>(require(value, "values"), "values");
}

DecodedFile<std::vector<SavedLoop>> read(std::istream& in) {
  return StoreListReader<SavedLoop>(
             in,
             {readAnyLoop, {"layers", "chordSegments"}, [](const Json& envelope) { StoreDecoding::loops(envelope); }})
      .read();
}

} // namespace LoopsFile

} // namespace zemtrio
