/*
 * Salvages loops and progressions from parsed JSON by pairing the strict fromJson readers with
 * range checks. For each record the nested lists are taken out, the remaining shell goes through
 * its strict reader, and salvageList then reads each list element on its own. One `skipped`
 * counter is passed by reference through all levels, so losses deep in a layer add up with whole
 * lost records. The envelope is checked outside any catch here, so its errors reach the caller.
 */
#include "codec/StoreDecoding.h"

#include "codec/JsonCoding.h"
#include "codec/LoopJson.h"
#include "codec/ProgressionJson.h"
#include "loops/LoopLimits.h"
#include "midi/MIDIStatus.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>

namespace zemtrio {

namespace StoreDecoding {

namespace {

using namespace JsonCoding;

// Base events may end a microsecond after the loop.
constexpr double eventTimeTolerance = 1e-6;
constexpr double lowestSampleRate = 1000;
constexpr double highestSampleRate = 768000;
constexpr int mostChannels = 32;
constexpr double longestTail = 1;

// NaN fails both comparisons and so counts as outside, which the checks below rely on.
bool within(double value, double low, double high) { return value >= low && value <= high; }

const Json& requireList(const Json& object, const std::string& key) { return readList(require(object, key), key); }

// The record with the named lists taken out, and the required ones among them put back empty, so that its
// strict reader reads everything else; the lists are then read record by record.
Json withoutLists(const Json& record, std::initializer_list<const char*> lists,
                  std::initializer_list<const char*> requiredLists) {
  // Needed before items(), which on an array would yield the indices as keys instead of failing.
  requireObject(record, "record");
  Json shell = Json::object();
  for (const auto& [key, value] : record.items())
    if (std::find(lists.begin(), lists.end(), key) == lists.end()) shell[key] = value;
  for (const char* key : requiredLists) shell[key] = Json::array();
  return shell;
}

// Every element that its reader reads (a reader gives nothing for a record that reads but is out of range);
// the others are counted in `skipped`.
template <typename Record, typename Read>
std::vector<Record> salvageList(const Json& list, std::size_t& skipped, Read read) {
  std::vector<Record> records;
  records.reserve(list.size());
  for (const Json& element : list) {
    // A reader that throws and one that gives nothing both fall through to the count below; only a
    // kept record continues past it. Exceptions of other types pass through to the caller.
    try {
      if (std::optional<Record> record = read(element)) {
        records.push_back(std::move(*record));
        continue;
      }
    } catch (const DecodingError&) {
    } catch (const Json::exception&) {
    }
    ++skipped;
  }
  return records;
}

bool isUsable(const AudioStemReference& stem) {
  if (!within(stem.sampleRate, lowestSampleRate, highestSampleRate) || stem.channels < 1 ||
      stem.channels > mostChannels || !within(stem.logicalDuration, 0, LoopLimits::longestLoopSeconds))
    return false;
  // The rate and duration are already known to be in range, so this is finite. Rounding up plus
  // one spare frame allows for rounding: 2 s at 44100 Hz permits at most 88201 frames.
  const double mostFrames = std::ceil(stem.logicalDuration * stem.sampleRate) + 1;
  return stem.frameCount >= 1 && static_cast<double>(stem.frameCount) <= mostFrames &&
         within(stem.tailDuration, 0, longestTail) && within(stem.alignmentOffset, 0, LoopLimits::longestLoopSeconds);
}

// A segment of zero length passes, and the bounds are not compared with the loop's length.
bool isSound(const AnalyzedChordSegment& segment) {
  return std::isfinite(segment.start) && std::isfinite(segment.end) && segment.start <= segment.end;
}

template <typename Record> std::optional<Record> keptIf(Record record, bool keep) {
  return keep ? std::optional<Record>(std::move(record)) : std::nullopt;
}

std::optional<LoopLayer> readLayer(const Json& value, double loopDuration, std::size_t& skipped) {
  LoopLayer layer = fromJson<LoopLayer>(withoutLists(value, {"events"}, {"events"}));
  // The events are fetched from the original value, as the shell always has an empty list: a layer
  // without the key throws here and is skipped whole. A layer whose events all fail is still kept,
  // empty.
  layer.events = salvageList<TimedMIDIEvent>(requireList(value, "events"), skipped, [&](const Json& event) {
    TimedMIDIEvent read = fromJson<TimedMIDIEvent>(event);
    return keptIf(read, isPlayable(read, loopDuration));
  });
  return layer;
}

std::optional<ProgressionStep> readStep(const Json& value, std::size_t& skipped) {
  ProgressionStep step = fromJson<ProgressionStep>(value);
  // One bad note drops the whole voicing, not just that note: [60, 64, 128] is reset and counted
  // once, while the step itself stays.
  if (step.voicingMIDIs && std::any_of(step.voicingMIDIs->begin(), step.voicingMIDIs->end(),
                                       [](int midi) { return midi < 0 || midi > 127; })) {
    step.voicingMIDIs.reset();
    ++skipped;
  }
  return step;
}

// The list of an envelope {"schemaVersion": n, "values": [...]}; the version is read but not acted on.
const Json& envelopeValues(const Json& envelope, const char* what) {
  requireObject(envelope, what);
  readInt<int>(require(envelope, "schemaVersion"), "schemaVersion");
  return requireList(envelope, "values");
}

} // namespace

// MIDI data bytes have seven bits, so a value above 0x7F would look like a status byte. In a 4 s
// loop an event at 4.0000005 passes and one at 4.00001 does not.
bool isPlayable(const TimedMIDIEvent& event, double loopDuration) {
  return MIDIStatus::isChannelVoice(event.status) && event.data1 <= 0x7F && event.data2 <= 0x7F &&
         within(event.time, 0, loopDuration + eventTimeTolerance);
}

std::optional<SavedLoop> loop(const Json& value, std::size_t& skipped) {
  // Both lists are required from the original record, since withoutLists puts empty ones in the
  // shell and would hide a missing key.
  const Json& layers = requireList(value, "layers");
  const Json& segments = requireList(value, "chordSegments");
  SavedLoop loop =
      fromJson<SavedLoop>(withoutLists(value, {"layers", "chordSegments", "audioStems"}, {"layers", "chordSegments"}));
  // Written as a negated range so that NaN is refused too. It must come before the layers are
  // read, because their events are checked against this duration.
  if (!(loop.bpm > 0 && loop.bpm <= LoopLimits::fastestTempo) ||
      !(loop.duration > 0 && loop.duration <= LoopLimits::longestLoopSeconds))
    return std::nullopt;
  loop.layers = salvageList<LoopLayer>(layers, skipped,
                                       [&](const Json& layer) { return readLayer(layer, loop.duration, skipped); });
  loop.chordSegments = salvageList<AnalyzedChordSegment>(segments, skipped, [](const Json& segment) {
    AnalyzedChordSegment read = fromJson<AnalyzedChordSegment>(segment);
    return keptIf(read, isSound(read));
  });
  // Stems are optional, so they are taken out of the shell but not put back empty; without the
  // key, the loop keeps what its strict reader set.
  if (const Json* stems = optionalMember(value, "audioStems")) {
    loop.audioStems = salvageList<AudioStemReference>(readList(*stems, "audioStems"), skipped, [](const Json& stem) {
      AudioStemReference read = fromJson<AudioStemReference>(stem);
      return keptIf(read, isUsable(read));
    });
  }
  return loop;
}

Salvaged<std::vector<SavedLoop>> loops(const nlohmann::json& envelope) {
  Salvaged<std::vector<SavedLoop>> result;
  // The lambda and salvageList add to the same counter: a kept loop with two bad events and one
  // bad stem adds 3.
  result.value = salvageList<SavedLoop>(envelopeValues(envelope, "loops file"), result.skipped,
                                        [&](const Json& record) { return loop(record, result.skipped); });
  return result;
}

std::string unreadRecords(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " record" : " records") + " could not be read";
}

std::optional<SavedProgression> progression(const nlohmann::json& value, std::size_t& skipped) {
  const Json& steps = requireList(value, "steps");
  // Unlike a loop, a progression has no range checks of its own, so it is lost only when something
  // throws.
  SavedProgression read = fromJson<SavedProgression>(withoutLists(value, {"steps"}, {"steps"}));
  read.steps = salvageList<ProgressionStep>(steps, skipped, [&](const Json& step) { return readStep(step, skipped); });
  return read;
}

Salvaged<std::vector<SavedProgression>> progressions(const nlohmann::json& envelope) {
  Salvaged<std::vector<SavedProgression>> result;
  // Also serves SavedProgressionsFile::read as its envelope check, where the list arrives empty
  // and only a thrown error matters.
  result.value = salvageList<SavedProgression>(envelopeValues(envelope, "progressions file"), result.skipped,
                                               [&](const Json& record) { return progression(record, result.skipped); });
  return result;
}

} // namespace StoreDecoding

} // namespace zemtrio
