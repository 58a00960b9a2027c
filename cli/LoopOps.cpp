/*
 * Answers batch requests about loops: each operation decodes its JSON arguments, calls the loop
 * library and encodes the result as JSON. Operations whose answer grows with the request first
 * charge an upper bound of its records to an AnswerBudget, before the main work starts. The table
 * at the end ties each operation's name to its argument names and handler.
 */
#include "AnswerBudget.h"
#include "Groups.h"
#include "JsonArgs.h"
#include "UntrustedJson.h"
#include "UsageError.h"

#include "codec/LoopJson.h"
#include "codec/LoopsFile.h"
#include "codec/TheoryJson.h"
#include "loops/LoopAnalyzer.h"
#include "loops/LoopPlaybackPlanner.h"
#include "loops/LoopTrimmer.h"
#include "loops/MIDIFileExporter.h"
#include "loops/Quantizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

std::vector<TimedMIDIEvent> events(const Json& request) {
  return JsonCoding::readRecords<TimedMIDIEvent>(JsonArgs::required(request, "events"), "events");
}

std::vector<LoopLayer> layers(const Json& request) {
  return JsonCoding::readRecords<LoopLayer>(JsonArgs::required(request, "layers"), "layers");
}

Json trim(const Json& request) {
  // The returned number converts implicitly to a JSON value.
  return LoopTrimmer::trailingSilenceTrimmedDuration(events(request), JsonArgs::number(request, "stopTime"),
                                                     JsonArgs::boolean(request, "hasOpenState"));
}

Json quantize(const Json& request) {
  // One event in the answer for each in the request.
  AnswerBudget(AnswerBudget::records, "events").spend(JsonArgs::required(request, "events").size());
  return JsonCoding::writeRecords(
      Quantizer::quantize(events(request), JsonArgs::number(request, "bpm"), JsonArgs::number(request, "duration"),
                          JsonArgs::number(request, "strength"), JsonArgs::integer(request, "division")));
}

// Muted layers are left out, so the budgets built on this count do not charge for them.
std::size_t audibleEventCount(const std::vector<LoopLayer>& layers) {
  std::size_t audible = 0;
  for (const LoopLayer& layer : layers)
    if (!layer.muted) audible += layer.events.size();
  return audible;
}

Json analyze(const Json& request) {
  std::optional<KeyState> hint;
  // The key hint may be missing; the analyzer then gets an empty optional.
  if (const Json* key = JsonArgs::optional(request, "keyHint")) hint = fromJson<KeyState>(*key);
  const std::vector<LoopLayer> loopLayers = layers(request);
  // The sounding notes change at most twice per note (where it starts and where it stops).
  AnswerBudget(AnswerBudget::records, "chord segments").spend(2 * audibleEventCount(loopLayers));
  const LoopAnalysis analysis =
      LoopAnalyzer::analyze(loopLayers, JsonArgs::number(request, "duration"), JsonArgs::number(request, "bpm"), hint);
  return {{"key", analysis.key ? toJson(*analysis.key) : Json(nullptr)},
          {"chordSegments", JsonCoding::writeRecords(analysis.chordSegments)}};
}

// Each audible event sounds at most once in each pass of the loop that the window (after, through] touches;
// saturated where the count leaves the range of a size.
std::size_t playbackEventsAtMost(const std::vector<LoopLayer>& layers, double loopDuration, double after,
                                 double through) {
  const std::size_t audible = audibleEventCount(layers);
  // The negated comparisons also catch NaN, for which a plain "loopDuration <= 0" would be false.
  // An empty result here costs nothing.
  if (audible == 0 || !(loopDuration > 0) || !(after <= through)) return 0;
  // The 2 extra passes cover partial ones at both ends of the window. With a 4 s loop and the
  // window (0, 10] this gives 4.5, so 3 audible events are bounded by 13.
  const double passes = (through - std::max(after, 0.0)) / loopDuration + 2;
  const double most = static_cast<double>(audible) * passes;
  // The limit lies below the largest 64-bit size, so the cast stays in range; an infinite or NaN
  // product fails the comparison and takes the maximum.
  return most < 1e18 ? static_cast<std::size_t>(most) : std::numeric_limits<std::size_t>::max();
}

Json playbackEvents(const Json& request) {
  const std::vector<LoopLayer> loopLayers = layers(request);
  const double loopDuration = JsonArgs::number(request, "loopDuration");
  const double after = JsonArgs::number(request, "after");
  const double through = JsonArgs::number(request, "through");
  // Charged from the bound alone, before the planner builds its list: a tiny request with a short
  // loop and a long window can ask for a huge number of events.
  AnswerBudget(AnswerBudget::records, "events").spend(playbackEventsAtMost(loopLayers, loopDuration, after, through));
  Json result = Json::array();
  for (const ScheduledLoopEvent& scheduled : LoopPlaybackPlanner::events(loopLayers, loopDuration, after, through))
    result.push_back({{"absoluteTime", scheduled.absoluteTime}, {"event", toJson(scheduled.event)}});
  return result;
}

Json midiFile(const Json& request) {
  static constexpr char digits[] = "0123456789abcdef";
  const auto bytes = MIDIFileExporter::data(fromJson<SavedLoop>(JsonArgs::required(request, "loop")));
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    // High half first, two digits per byte: 0x9C becomes "9c".
    hex.push_back(digits[byte >> 4]);
    hex.push_back(digits[byte & 0x0F]);
  }
  return hex;
}

// The elements of a record's list member; none where it is missing or not a list (decoding then says why).
std::size_t listSize(const Json& record, const char* key) {
  // On a JSON value that is not an object, find returns end(), so a stray number in the list of
  // loops simply has no members to count.
  const auto found = record.find(key);
  return found != record.end() && found->is_array() ? found->size() : 0;
}

// The loops, layers, events, chord segments and stems the decoded file would answer with.
std::size_t loopRecordCount(const Json& file) {
  std::size_t count = 0;
  const auto values = file.find("values");
  if (values == file.end() || !values->is_array()) return 0;
  for (const Json& loop : *values) {
    // The 1 is the loop itself. A loop with 2 chord segments, no stems and one layer of 3 events
    // counts 1 + 2 + 0, then 1 + 3, so 7.
    count += 1 + listSize(loop, "chordSegments") + listSize(loop, "audioStems");
    if (const auto loopLayers = loop.find("layers"); loopLayers != loop.end() && loopLayers->is_array())
      for (const Json& layer : *loopLayers) count += 1 + listSize(layer, "events");
  }
  return count;
}

// Counts on the parsed JSON before any record is decoded, so the budget is charged ahead of
// building the loops. The counting has to tolerate malformed structure, because fromJson has not
// yet looked at it.
Json decodeLoops(const Json& request) {
  const Json file = UntrustedJson::parse(JsonArgs::text(request, "text"), "\"text\"");
  AnswerBudget(AnswerBudget::records, "records (loops, layers, events, chord segments and stems)")
      .spend(loopRecordCount(file));
  return JsonCoding::writeRecords(LoopsFile::fromJson(file));
}

} // namespace

// Each entry lists the arguments its handler reads, optional ones such as keyHint included, so a
// change to a handler's arguments belongs here too.
void addLoopOps(BatchOpTable& ops) {
  ops["trim"] = {{"events", "stopTime", "hasOpenState"}, trim};
  ops["quantize"] = {{"events", "bpm", "duration", "strength", "division"}, quantize};
  ops["analyze"] = {{"layers", "duration", "bpm", "keyHint"}, analyze};
  ops["playbackEvents"] = {{"layers", "loopDuration", "after", "through"}, playbackEvents};
  ops["midiFile"] = {{"loop"}, midiFile};
  ops["decodeLoops"] = {{"text"}, decodeLoops};
}

} // namespace zemtrio
