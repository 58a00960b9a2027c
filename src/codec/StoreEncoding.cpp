#include "codec/StoreEncoding.h"

#include "codec/EncodingError.h"
#include "codec/LoopJson.h"
#include "codec/LoopsFile.h"
#include "loops/LoopLimits.h"

#include <cmath>
#include <map>

namespace zemtrio {

namespace StoreEncoding {

namespace {

using Json = nlohmann::json;

constexpr unsigned indentStep = 2;
// Blocks of about this size go to the file: one write call per event would cost more than the encoding.
constexpr std::size_t blockBytes = std::size_t{1} << 20;

void requireFiniteNumbers(const Json& value) {
  if (value.is_number_float() && !std::isfinite(value.get<double>()))
    throw EncodingError("A number to store is not finite.");
  if (value.is_structured())
    for (const Json& element : value) requireFiniteNumbers(element);
}

// The value as dump(2) writes it when it stands `indent` spaces in: dump() starts in the first column, and its
// every line break stands between members or elements (strings escape theirs).
void appendIndented(std::string& text, const Json& value, unsigned indent) {
  requireFiniteNumbers(value);
  std::string written;
  try {
    written = value.dump(static_cast<int>(indentStep), ' ', false, Json::error_handler_t::strict);
  } catch (const Json::type_error& error) {
    throw EncodingError(error.what());
  }
  std::size_t lineStart = 0;
  for (std::size_t lineBreak = written.find('\n'); indent > 0 && lineBreak != std::string::npos;
       lineBreak = written.find('\n', lineStart)) {
    text.append(written, lineStart, lineBreak + 1 - lineStart);
    text.append(indent, ' ');
    lineStart = lineBreak + 1;
  }
  text.append(written, lineStart);
}

[[noreturn]] void failAsTooLarge() {
  throw EncodingError("The saved loops would take more than 512 MiB, the most the store keeps; delete "
                      "or shorten some loops.");
}

// The loops file's text on its way to the file, counted against the largest the store writes.
class CountedText {
public:
  explicit CountedText(const std::function<void(std::string_view)>& write) : write_(write) {}

  std::string& pending() { return pending_; }

  void handOnWhenFull() {
    requireWithinLimit();
    if (pending_.size() >= blockBytes) handOn();
  }

  void finish() {
    requireWithinLimit();
    handOn();
  }

private:
  void requireWithinLimit() const {
    if (handedOn_ + pending_.size() > largestLoopsFileBytes) failAsTooLarge();
  }

  void handOn() {
    write_(pending_);
    handedOn_ += pending_.size();
    pending_.clear();
  }

  const std::function<void(std::string_view)>& write_;
  std::string pending_;
  std::uintmax_t handedOn_ = 0;
};

void writeValue(CountedText& out, const Json& value, unsigned indent) {
  appendIndented(out.pending(), value, indent);
  out.handOnWhenFull();
}

void writeIndent(CountedText& out, unsigned indent) { out.pending().append(indent, ' '); }

// A list as dump(2) writes it at `indent`, each element written by `element(i, elementIndent)`.
template <typename WriteElement>
void writeList(CountedText& out, std::size_t count, unsigned indent, WriteElement element) {
  if (count == 0) {
    out.pending() += "[]";
    return;
  }
  out.pending() += "[\n";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out.pending() += ",\n";
    writeIndent(out, indent + indentStep);
    element(i, indent + indentStep);
  }
  out.pending() += '\n';
  writeIndent(out, indent);
  out.pending() += ']';
}

template <typename Record> void writeRecords(CountedText& out, const std::vector<Record>& records, unsigned indent) {
  writeList(out, records.size(), indent, [&](std::size_t i, unsigned at) { writeValue(out, toJson(records[i]), at); });
}

using StreamedMembers = std::map<std::string, std::function<void(unsigned indent)>, std::less<>>;

// An object as dump(2) writes it at `indent`, from `shell` but with the members named in `streamed` written by
// their own writers (their places in the shell hold empty lists, so that the keys keep their order).
void writeObject(CountedText& out, const Json& shell, unsigned indent, const StreamedMembers& streamed) {
  out.pending() += "{\n";
  bool first = true;
  for (const auto& [key, value] : shell.items()) {
    if (!first) out.pending() += ",\n";
    first = false;
    writeIndent(out, indent + indentStep);
    appendIndented(out.pending(), Json(key), 0);
    out.pending() += ": ";
    if (auto writer = streamed.find(key); writer != streamed.end())
      writer->second(indent + indentStep);
    else
      writeValue(out, value, indent + indentStep);
  }
  out.pending() += '\n';
  writeIndent(out, indent);
  out.pending() += '}';
}

void writeLayer(CountedText& out, const LoopLayer& layer, unsigned indent) {
  const LoopLayer shell{.id = layer.id, .name = layer.name, .events = {}, .muted = layer.muted, .isBase = layer.isBase};
  writeObject(out, toJson(shell), indent, {{"events", [&](unsigned at) { writeRecords(out, layer.events, at); }}});
}

void writeLoop(CountedText& out, const SavedLoop& loop, unsigned indent) {
  const SavedLoop shell{.schemaVersion = loop.schemaVersion,
                        .id = loop.id,
                        .name = loop.name,
                        .createdAt = loop.createdAt,
                        .updatedAt = loop.updatedAt,
                        .bpm = loop.bpm,
                        .meter = loop.meter,
                        .duration = loop.duration,
                        .layers = {},
                        .key = loop.key,
                        .chordSegments = {},
                        .associatedProgressionID = loop.associatedProgressionID,
                        .audioStems = loop.audioStems,
                        .playbackSource = loop.playbackSource};
  writeObject(out, toJson(shell), indent,
              {{"layers",
                [&](unsigned at) {
                  writeList(out, loop.layers.size(), at,
                            [&](std::size_t i, unsigned layerAt) { writeLayer(out, loop.layers[i], layerAt); });
                }},
               {"chordSegments", [&](unsigned at) { writeRecords(out, loop.chordSegments, at); }}});
}

// The fewest bytes an event takes in the loops file: at its place six levels in, with the shortest numbers.
std::uintmax_t fewestBytesPerEvent() {
  static const std::uintmax_t bytes = [] {
    constexpr unsigned eventIndent = 6 * indentStep;
    std::string text(eventIndent, ' ');
    appendIndented(text, toJson(TimedMIDIEvent{}), eventIndent);
    return std::uintmax_t{text.size()};
  }();
  return bytes;
}

// What can be told from the counts alone, before the first byte: a loop of too many events, or more events than
// the largest file holds.
void requireStorableSizes(const std::vector<SavedLoop>& loops) {
  std::uintmax_t storedEvents = 0;
  for (const SavedLoop& loop : loops) {
    std::size_t events = 0;
    for (const LoopLayer& layer : loop.layers) events += layer.events.size();
    if (events > LoopLimits::mostEvents)
      throw EncodingError("A loop holds more than 1000000 MIDI events, the most the store keeps in one "
                          "loop.");
    storedEvents += events;
  }
  if (storedEvents * fewestBytesPerEvent() > largestLoopsFileBytes) failAsTooLarge();
}

} // namespace

std::string text(const Json& value) {
  std::string result;
  appendIndented(result, value, 0);
  return result;
}

void writeLoops(const std::vector<SavedLoop>& loops, const std::function<void(std::string_view)>& write) {
  requireStorableSizes(loops);
  CountedText out(write);
  writeObject(out, LoopsFile::toJson({}), 0, {{"values", [&](unsigned at) {
                                                 writeList(out, loops.size(), at, [&](std::size_t i, unsigned loopAt) {
                                                   writeLoop(out, loops[i], loopAt);
                                                 });
                                               }}});
  out.finish();
}

} // namespace StoreEncoding

} // namespace zemtrio
