// Batch operation of the "Sound" table of CLI.md: a PCM renderer over a bank given in the request, driven by a
// list of actions.

#include "AnswerBudget.h"
#include "Groups.h"
#include "JsonArgs.h"
#include "UsageError.h"

#include "codec/JsonCoding.h"
#include "sampler/BufferedNoteSample.h"
#include "sampler/ProgressionPCMRenderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

// Guards against requests whose answer or bank would not fit in memory: values in one answer (rendered samples,
// notes and action results), and sample values in the bank.
constexpr std::size_t maximumAnswerValues = 10'000'000;
constexpr std::size_t maximumBankValues = 10'000'000;
// Bounds the channels of a bank sample and of the rendered output alike; the "1-32 channels"
// message repeats it by hand.
constexpr int maximumChannels = 32;
constexpr double maximumSampleRate = 768'000;

// Returns a reference into `object`, so the request must outlive it. `where` only names the place
// in the error message.
const Json& member(const Json& object, const std::string& key, const std::string& where) {
  if (!object.is_object()) throw JsonCoding::mismatch(where, "an object");
  const auto found = object.find(key);
  if (found == object.end()) throw UsageError("missing \"" + key + "\" in " + where);
  return *found;
}

int integerIn(const Json& value, const std::string& what, int low, int high) {
  const int number = JsonCoding::readInt<int>(value, what);
  if (number < low || number > high)
    throw JsonCoding::mismatch(what, "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  return number;
}

// A whole number of frames per second, also when written as 44100.0.
double sampleRateArgument(const Json& request) {
  const double rate = JsonArgs::number(request, "sampleRate");
  // Written as a negated conjunction so that NaN, which fails every comparison, is refused too.
  if (!(rate >= 1 && rate <= maximumSampleRate && rate == std::floor(rate)))
    throw JsonCoding::mismatch("sampleRate", "a whole number from 1 to 768000");
  return rate;
}

// {rate, data}: one list of float values per channel of the recording, all of one length.
std::shared_ptr<const NoteSample> sampleValue(const Json& value, const std::string& where,
                                                     std::size_t& bankValues) {
  const double rate = JsonCoding::readDouble(member(value, "rate", where), where + ".rate");
  if (!(rate > 0)) throw JsonCoding::mismatch(where + ".rate", "a positive number");
  const Json& data = member(value, "data", where);
  if (!data.is_array() || data.empty() || data.size() > std::size_t{maximumChannels})
    throw JsonCoding::mismatch(where + ".data", "a list of 1-32 channels");
  // The first channel sets the length for the rest. If it is not a list the count is 0, and the
  // loop below refuses it at channel 0.
  const std::size_t frames = data.front().is_array() ? data.front().size() : 0;
  // The total runs across the whole bank and is checked before this sample's buffer is allocated.
  // Two stereo samples of 3,000,000 frames come to 6,000,000 and then 12,000,000 values, so the
  // second is refused.
  bankValues += frames * data.size();
  if (bankValues > maximumBankValues)
    throw UsageError("the bank holds more than " + std::to_string(maximumBankValues) + " values");
  auto buffer = std::make_shared<PCMBuffer>(AudioFormat{rate, data.size()}, frames);
  buffer->setFrameLength(frames);
  for (std::size_t c = 0; c < data.size(); ++c) {
    if (!data[c].is_array() || data[c].size() != frames)
      throw JsonCoding::mismatch(where + ".data", "lists of numbers of one length");
    for (std::size_t i = 0; i < frames; ++i)
      buffer->channel(c)[i] = static_cast<float>(JsonCoding::readDouble(data[c][i], where + ".data"));
  }
  auto sample = BufferedNoteSample::make(std::move(buffer));
  if (!sample) throw JsonCoding::mismatch(where, "a sample shorter than 2^31 frames");
  return sample;
}

SampleBank bankArgument(const Json& request) {
  const Json& bank = JsonArgs::required(request, "bank");
  SampleBank result;
  const Json& envelope = member(bank, "envelope", "bank");
  // A JSON value that is not a string equals neither name, so it ends in the same error as an
  // unknown one.
  if (envelope == "piano")
    result.envelope = NoteEnvelope::piano();
  else if (envelope == "ukulele")
    result.envelope = NoteEnvelope::ukulele();
  else
    throw JsonCoding::mismatch("bank.envelope", "\"piano\" or \"ukulele\"");
  result.gain = static_cast<float>(JsonCoding::readDouble(member(bank, "gain", "bank"), "bank.gain"));
  const Json& samples = member(bank, "samples", "bank");
  if (!samples.is_object()) throw JsonCoding::mismatch("bank.samples", "an object of samples by MIDI note");
  std::size_t bankValues = 0;
  for (const auto& [key, value] : samples.items()) {
    int midi = 0;
    // The whole key has to be digits, with an optional minus: "60x" stops before the end and "+60"
    // does not parse. "060" and "60" both mean note 60, and the later one visited replaces the
    // earlier.
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), midi);
    if (key.empty() || error != std::errc() || end != key.data() + key.size())
      throw JsonCoding::mismatch("bank.samples", "keyed by MIDI note numbers");
    result.samples[midi] = sampleValue(value, "bank.samples." + std::to_string(midi), bankValues);
  }
  return result;
}

ProgressionPlaybackNotePlan planValue(const Json& value) {
  const std::string where = "plan";
  ProgressionPlaybackNotePlan plan;
  plan.midi = JsonCoding::readInt<int>(member(value, "midi", where), "plan.midi");
  plan.offset = JsonCoding::readDouble(member(value, "offset", where), "plan.offset");
  plan.endOffset = JsonCoding::readDouble(member(value, "endOffset", where), "plan.endOffset");
  plan.velocity = JsonCoding::readInt<std::uint8_t>(member(value, "velocity", where), "plan.velocity");
  // The gain is optional: absent or null leaves the plan's default. By this point member() has
  // already refused a value that is not an object.
  const auto gain = value.find("gain");
  if (gain != value.end() && !gain->is_null()) plan.gain = JsonCoding::readDouble(*gain, "plan.gain");
  plan.layer = JsonCoding::readEnum(member(value, "layer", where), "plan.layer", noteLayerTexts);
  return plan;
}

// The notes come out in ascending order, as the set keeps them, and each one costs one value of
// the budget.
Json notesJson(const std::set<int>& notes, AnswerBudget& budget) {
  budget.spend(notes.size());
  return Json(std::vector<int>(notes.begin(), notes.end()));
}

// The caller must have checked that "render" is present, since [] on a const object does not add a
// missing key.
std::int64_t frameCount(const Json& action) {
  const std::int64_t count = JsonCoding::readInt64(action["render"], "render");
  if (count < 0) throw JsonCoding::mismatch("render", "a count of 0 or more frames");
  return count;
}

// Spends, before any work, the budget on an entry per action and on every sample the renders will answer.
void spendOnRenders(const Json& actions, int channels, AnswerBudget& budget) {
  budget.spend(actions.size());
  const auto mostFrames = static_cast<std::int64_t>(maximumAnswerValues);
  std::int64_t frames = 0;
  for (const Json& action : actions)
    if (action.is_object() && action.contains("render")) frames += std::min(frameCount(action), mostFrames + 1);
  // Each count was capped at 10,000,001, one more than the whole budget, so a huge request still
  // exceeds it while the sum stays far from overflow. The sum is capped again before the
  // multiplication. Two renders of 48,000 frames in stereo spend 192,000 values.
  budget.spend(static_cast<std::size_t>(std::min(frames, mostFrames + 1) * channels));
}

// Runs one action and returns its entry in the answer. The size test comes first, so a schedule
// has exactly two members and any other action one; that is why the final error can name the
// action by its first key.
Json perform(ProgressionPCMRenderer& renderer, const Json& action, AnswerBudget& budget) {
  if (!action.is_object() || action.size() != (action.contains("schedule") ? 2u : 1u))
    throw UsageError("an action is {\"schedule\": plans, \"at\": T}, {\"render\": count}, {\"sounding\": frame} "
                     "or {\"soundingMelody\": frame}");
  if (action.contains("schedule")) {
    const Json& plans = action["schedule"];
    if (!plans.is_array()) throw JsonCoding::mismatch("schedule", "a list of plans");
    std::vector<ProgressionPlaybackNotePlan> bar;
    for (const Json& plan : plans) bar.push_back(planValue(plan));
    renderer.schedule(bar, JsonCoding::readDouble(member(action, "at", "a schedule action"), "at"));
    // A schedule has nothing to report, but its null keeps the results in step with the actions.
    return nullptr;
  }
  // Nothing is spent here, because spendOnRenders() has already paid for these samples.
  if (action.contains("render")) return renderer.render(static_cast<std::size_t>(frameCount(action)));
  if (action.contains("sounding"))
    return notesJson(renderer.sounding(JsonCoding::readInt64(action["sounding"], "sounding")), budget);
  if (action.contains("soundingMelody"))
    return notesJson(renderer.soundingMelody(JsonCoding::readInt64(action["soundingMelody"], "soundingMelody")),
                     budget);
  throw UsageError("unknown action " + JsonCoding::shownKey(action.begin().key()) +
                   "; the actions are schedule, render, sounding and soundingMelody");
}

// Answers one request: a single renderer lives through the whole list, so notes scheduled by one
// action are there for the renders and queries after it, and the order of actions matters. Result
// i belongs to action i. An error in any action throws out of the loop, so the results gathered
// before it are not returned.
Json render(const Json& request) {
  const double sampleRate = sampleRateArgument(request);
  const int channels = integerIn(JsonArgs::required(request, "channels"), "channels", 1, maximumChannels);
  ProgressionPCMRenderer renderer(sampleRate, static_cast<std::size_t>(channels), bankArgument(request));
  const Json& actions = JsonArgs::required(request, "actions");
  if (!actions.is_array()) throw JsonCoding::mismatch("actions", "a list");
  AnswerBudget budget(maximumAnswerValues, "values (action results, rendered samples and notes)");
  spendOnRenders(actions, channels, budget);
  Json results = Json::array();
  for (const Json& action : actions) results.push_back(perform(renderer, action, budget));
  return results;
}

} // namespace

// The names listed are the request members that render() and its helpers read; a new one belongs
// in both places.
void addSoundOps(BatchOpTable& ops) { ops["render"] = {{"sampleRate", "channels", "bank", "actions"}, render}; }

} // namespace zemtrio
