#include "Groups.h"
#include "JsonArgs.h"
#include "UsageError.h"

#include "looper/LoopAnalyzer.h"
#include "looper/LoopJson.h"
#include "looper/LoopPlaybackPlanner.h"
#include "looper/LoopTrimmer.h"
#include "looper/MIDIFileExporter.h"
#include "looper/Quantizer.h"
#include "progression/KeyStateJson.h"

#include <cmath>

namespace {

using Json = nlohmann::json;

// A window over more passes than this would answer with an unbounded list.
constexpr double mostPlaybackPasses = 1'000'000;

std::vector<TimedMIDIEvent> events(const Json& request) {
  return LoopJson::timedMIDIEventsFromJson(JsonArgs::required(request, "events"));
}

std::vector<LoopLayer> layers(const Json& request) {
  return LoopJson::loopLayersFromJson(JsonArgs::required(request, "layers"));
}

Json trim(const Json& request) {
  return LoopTrimmer::trailingSilenceTrimmedDuration(events(request), JsonArgs::number(request, "stopTime"),
                                                     JsonArgs::boolean(request, "hasOpenState"));
}

Json quantize(const Json& request) {
  return LoopJson::listToJson(
      Quantizer::quantize(events(request), JsonArgs::number(request, "bpm"), JsonArgs::number(request, "duration"),
                          JsonArgs::number(request, "strength"), JsonArgs::integer(request, "division")));
}

Json analyze(const Json& request) {
  std::optional<KeyState> hint;
  if (const Json* key = JsonArgs::optional(request, "keyHint")) hint = keyStateFromJson(*key);
  const LoopAnalysis analysis = LoopAnalyzer::analyze(layers(request), JsonArgs::number(request, "duration"),
                                                      JsonArgs::number(request, "bpm"), hint);
  return {{"key", analysis.key ? keyStateToJson(*analysis.key) : Json(nullptr)},
          {"chordSegments", LoopJson::listToJson(analysis.chordSegments)}};
}

Json playbackEvents(const Json& request) {
  const double loopDuration = JsonArgs::number(request, "loopDuration");
  const double after = JsonArgs::number(request, "after");
  const double through = JsonArgs::number(request, "through");
  if (loopDuration > 0 && !((through - after) / loopDuration <= mostPlaybackPasses))
    throw UsageError("the window spans more than a million passes of the loop");
  Json result = Json::array();
  for (const ScheduledLoopEvent& scheduled : LoopPlaybackPlanner::events(layers(request), loopDuration, after, through))
    result.push_back({{"absoluteTime", scheduled.absoluteTime}, {"event", LoopJson::toJson(scheduled.event)}});
  return result;
}

Json midiFile(const Json& request) {
  static constexpr char digits[] = "0123456789abcdef";
  const auto bytes = MIDIFileExporter::data(LoopJson::savedLoopFromJson(JsonArgs::required(request, "loop")));
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    hex.push_back(digits[byte >> 4]);
    hex.push_back(digits[byte & 0x0F]);
  }
  return hex;
}

Json decodeLoops(const Json& request) {
  return LoopJson::listToJson(LoopJson::loopsFromEnvelope(Json::parse(JsonArgs::text(request, "text"))));
}

} // namespace

void addLoopOps(BatchOpTable& ops) {
  ops["trim"] = trim;
  ops["quantize"] = quantize;
  ops["analyze"] = analyze;
  ops["playbackEvents"] = playbackEvents;
  ops["midiFile"] = midiFile;
  ops["decodeLoops"] = decodeLoops;
}
