#include "headless/ModelSession.h"

#include "headless/ModelOperations.h"
#include "headless/ModelReadings.h"

#include "codec/DecodingError.h"
#include "codec/JsonCoding.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

// An advance runs in slices of whole output cycles, so that it lands where one long advance would, and the audio
// heard in each slice is dropped: an hour of it would take hundreds of megabytes. Short slices keep that buffer
// small, and small buffers are cheap to make again (large ones go back to the system each time).
constexpr double sliceSeconds = 25.0 * HeadlessModel::cycleFrames / PulledBackend::format.sampleRate;

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

constexpr const char* stepForms = "a step must be one of {\"do\": name, \"args\": [...]}, {\"midi\": [status, "
                                  "data1, data2]}, {\"advance\": seconds} or {\"read\": [name, ...]}";

} // namespace

Json ModelSession::run(const Json& step) {
  try {
    return runChecked(step);
  } catch (const std::exception& error) {
    return {{"error", error.what()}};
  }
}

Json ModelSession::runChecked(const Json& step) {
  if (!step.is_object()) throw DecodingError(stepForms);
  if (step.contains("do") && step.size() == 1 + step.count("args")) {
    perform(step);
    return nullptr;
  }
  if (step.size() != 1) throw DecodingError(stepForms);
  if (step.contains("midi")) {
    play(step["midi"]);
    return nullptr;
  }
  if (step.contains("advance")) {
    advance(step["advance"]);
    return nullptr;
  }
  if (step.contains("read")) return read(step["read"]);
  throw DecodingError(stepForms);
}

void ModelSession::perform(const Json& step) {
  const auto arguments = step.find("args");
  ModelOperations::perform(headless_.model(), JsonCoding::readString(step["do"], "do"),
                           arguments == step.end() ? Json(nullptr) : *arguments);
  // What the operation posted for now runs before the next step, as the main loop would run it.
  headless_.advance(0);
}

void ModelSession::play(const Json& message) {
  const Json& bytes = JsonCoding::readList(message, "midi");
  if (bytes.size() != 3) throw JsonCoding::mismatch("midi", "a list of three bytes: status, data1, data2");
  headless_.play(JsonCoding::readInt<std::uint8_t>(bytes[0], "status"),
                 JsonCoding::readInt<std::uint8_t>(bytes[1], "data1"),
                 JsonCoding::readInt<std::uint8_t>(bytes[2], "data2"));
}

void ModelSession::advance(const Json& value) {
  const double seconds = JsonCoding::readDouble(value, "advance");
  if (!(seconds >= 0 && seconds <= longestAdvance))
    throw JsonCoding::mismatch("advance", "a number of seconds from 0 to " + secondsText(longestAdvance));
  if (seconds > longestSession - advanced_)
    throw DecodingError("a session advances the clock by at most " + secondsText(longestSession) + " seconds in all; " +
                        secondsText(longestSession - advanced_) + " are left");
  advanced_ += seconds;
  double left = seconds;
  do {
    const double slice = std::min(left, sliceSeconds);
    headless_.advance(slice);
    headless_.takeHeard();
    left -= slice;
  } while (left > 0);
}

Json ModelSession::read(const Json& names) {
  Json values = Json::object();
  for (const std::string& name : JsonCoding::readStringList(names, "read"))
    values[name] = ModelReadings::read(headless_, name);
  return values;
}

} // namespace zemtrio
