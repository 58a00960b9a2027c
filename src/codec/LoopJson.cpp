/*
 * Converts loops, their layers, events, chord segments and audio stems to JSON documents and back.
 * Each toJson has a fromJson that reads the same member names, so a renamed or added member has to
 * change in both. A loop holds its layers and a layer its events, and the conversion goes down the
 * same way through writeRecords and readRecords. Members that a record may lack are written only
 * when set and looked up with optionalMember; the others go through require. Nothing is shared
 * between calls.
 */
#include "codec/LoopJson.h"

#include "codec/TheoryJson.h"

#include <string>

namespace zemtrio {

using namespace JsonCoding;

namespace {

// The key is passed twice, once to look the member up and once to tell the reader which member it
// has.
double numberMember(const Json& object, const char* key) { return readDouble(require(object, key), key); }
Uuid uuidMember(const Json& object, const char* key) { return readUuid(require(object, key), key); }
std::string textMember(const Json& object, const char* key) { return readString(require(object, key), key); }

} // namespace

Json toJson(const TimedMIDIEvent& event) {
  // nlohmann makes an object of a braced list when each element is a pair that starts with a
  // string; one element of another shape would turn the whole into an array.
  return {{"id", event.id.text()},
          {"time", event.time},
          {"status", event.status},
          {"data1", event.data1},
          {"data2", event.data2}};
}

Json toJson(const LoopLayer& layer) {
  return {{"id", layer.id.text()},
          {"name", layer.name},
          {"events", writeRecords(layer.events)},
          {"muted", layer.muted},
          {"isBase", layer.isBase}};
}

Json toJson(const AnalyzedChordSegment& segment) {
  Json result = {{"id", segment.id.text()}, {"start", segment.start}, {"end", segment.end}, {"name", segment.name}};
  // Left out when unset, so the key's absence is what tells the reader that there is no value.
  if (segment.roman) result["roman"] = *segment.roman;
  return result;
}

Json toJson(const AudioStemReference& stem) {
  return {{"id", stem.id.text()},
          {"layerID", stem.layerID.text()},
          {"relativeFilename", stem.relativeFilename},
          {"format", stem.format},
          {"sampleRate", stem.sampleRate},
          {"channels", stem.channels},
          {"frameCount", stem.frameCount},
          {"logicalDuration", stem.logicalDuration},
          {"tailDuration", stem.tailDuration},
          {"alignmentOffset", stem.alignmentOffset}};
}

Json toJson(const SavedLoop& loop) {
  // These members are written for each loop because the reader requires them. The optional ones
  // are added below, one key at a time.
  Json result = {{"schemaVersion", loop.schemaVersion},
                 {"id", loop.id.text()},
                 {"name", loop.name},
                 {"createdAt", writeDate(loop.createdAt)},
                 {"updatedAt", writeDate(loop.updatedAt)},
                 {"bpm", loop.bpm},
                 {"meter", std::string(toString(loop.meter))},
                 {"duration", loop.duration},
                 {"layers", writeRecords(loop.layers)},
                 {"chordSegments", writeRecords(loop.chordSegments)}};
  if (loop.key) result["key"] = toJson(*loop.key);
  if (loop.associatedProgressionID) result["associatedProgressionID"] = loop.associatedProgressionID->text();
  // Tests whether the list is set, not whether it holds anything: an empty list still gets its key
  // and so differs from no list.
  if (loop.audioStems) result["audioStems"] = writeRecords(*loop.audioStems);
  if (loop.playbackSource) result["playbackSource"] = std::string(toString(*loop.playbackSource));
  return result;
}

// LoopsFile.cpp reads these five members by hand in readEvent, so a change to them belongs in both
// places.
template <> TimedMIDIEvent fromJson<TimedMIDIEvent>(const Json& value) {
  requireObject(value, "event");
  TimedMIDIEvent event;
  event.id = uuidMember(value, "id");
  event.time = numberMember(value, "time");
  event.status = readInt<std::uint8_t>(require(value, "status"), "status");
  event.data1 = readInt<std::uint8_t>(require(value, "data1"), "data1");
  event.data2 = readInt<std::uint8_t>(require(value, "data2"), "data2");
  return event;
}

// LoopsFile.cpp also calls this with an empty events list and fills in the events afterwards, so
// nothing here may depend on them being present.
template <> LoopLayer fromJson<LoopLayer>(const Json& value) {
  requireObject(value, "layer");
  LoopLayer layer;
  layer.id = uuidMember(value, "id");
  layer.name = textMember(value, "name");
  layer.events = readRecords<TimedMIDIEvent>(require(value, "events"), "events");
  layer.muted = readBool(require(value, "muted"), "muted");
  layer.isBase = readBool(require(value, "isBase"), "isBase");
  return layer;
}

template <> AnalyzedChordSegment fromJson<AnalyzedChordSegment>(const Json& value) {
  requireObject(value, "chord segment");
  AnalyzedChordSegment segment;
  segment.id = uuidMember(value, "id");
  segment.start = numberMember(value, "start");
  segment.end = numberMember(value, "end");
  segment.name = textMember(value, "name");
  if (const Json* roman = optionalMember(value, "roman")) segment.roman = readString(*roman, "roman");
  return segment;
}

template <> AudioStemReference fromJson<AudioStemReference>(const Json& value) {
  requireObject(value, "audio stem");
  AudioStemReference stem;
  stem.id = uuidMember(value, "id");
  stem.layerID = uuidMember(value, "layerID");
  stem.relativeFilename = textMember(value, "relativeFilename");
  stem.format = textMember(value, "format");
  stem.sampleRate = numberMember(value, "sampleRate");
  stem.channels = readInt<int>(require(value, "channels"), "channels");
  // Read as 64 bits, unlike channels: at 48000 frames a second a 32-bit count would run out after
  // about 12.4 hours.
  stem.frameCount = readInt64(require(value, "frameCount"), "frameCount");
  stem.logicalDuration = numberMember(value, "logicalDuration");
  stem.tailDuration = numberMember(value, "tailDuration");
  stem.alignmentOffset = numberMember(value, "alignmentOffset");
  return stem;
}

template <> SavedLoop fromJson<SavedLoop>(const Json& value) {
  requireObject(value, "loop");
  SavedLoop loop;
  // Stored as read: the version does not change how the members below are read.
  loop.schemaVersion = readInt<int>(require(value, "schemaVersion"), "schemaVersion");
  loop.id = uuidMember(value, "id");
  loop.name = textMember(value, "name");
  loop.createdAt = readDate(require(value, "createdAt"), "createdAt");
  loop.updatedAt = readDate(require(value, "updatedAt"), "updatedAt");
  loop.bpm = numberMember(value, "bpm");
  // The meter is stored as text and looked up in the table of meter texts, so the texts that
  // toString gives have to match that table.
  loop.meter = readEnum(require(value, "meter"), "meter", musicalMeterTexts);
  loop.duration = numberMember(value, "duration");
  loop.layers = readRecords<LoopLayer>(require(value, "layers"), "layers");
  // A null pointer means that the member is absent, and the loop's key then stays as SavedLoop's
  // default leaves it.
  if (const Json* key = optionalMember(value, "key")) loop.key = fromJson<KeyState>(*key);
  loop.chordSegments = readRecords<AnalyzedChordSegment>(require(value, "chordSegments"), "chordSegments");
  if (const Json* id = optionalMember(value, "associatedProgressionID"))
    loop.associatedProgressionID = readUuid(*id, "associatedProgressionID");
  if (const Json* stems = optionalMember(value, "audioStems"))
    loop.audioStems = readRecords<AudioStemReference>(*stems, "audioStems");
  if (const Json* source = optionalMember(value, "playbackSource"))
    loop.playbackSource = readEnum(*source, "playbackSource", loopPlaybackSourceTexts);
  return loop;
}

} // namespace zemtrio
