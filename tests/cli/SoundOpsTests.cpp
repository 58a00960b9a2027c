#include "Batch.h"
#include "Groups.h"

#include "sampler/BufferedNoteSample.h"
#include "sampler/ProgressionPCMRenderer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

// A fresh table and a single request line for each call, so no state passes between calls. Parsing
// the whole output also demands that exactly one JSON value came back, as a second line would make
// the parse throw.
Json answer(const Json& request) {
  BatchOpTable ops;
  addSoundOps(ops);
  std::istringstream in(request.dump() + "\n");
  std::ostringstream out;
  runBatch(ops, in, out);
  return Json::parse(out.str());
}

// Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value. The response
// is cut to 300 characters since rendered samples would flood the log.
Json result(const Json& request) {
  const Json response = answer(request);
  EXPECT_EQ(response["ok"], true) << response.dump().substr(0, 300);
  return response["result"];
}

// A linear congruential generator that wraps modulo 2^32, so a seed gives the same samples on each
// run. The top 24 bits fit a float exactly and land in [-0.5, 0.5). Seed 1 gives the state
// 1015568748, shifted to 3967065, which is about 0.2365 and so -0.2635.
std::vector<float> noise(std::size_t frames, std::uint32_t state) {
  std::vector<float> values(frames);
  for (float& value : values) {
    state = state * 1664525U + 1013904223U;
    value = static_cast<float>(state >> 8) / 16777216.0F - 0.5F;
  }
  return values;
}

Json plan(int midi, double offset, double endOffset, int velocity, const char* layer) {
  return {{"midi", midi}, {"offset", offset}, {"endOffset", endOffset}, {"velocity", velocity}, {"layer", layer}};
}

// Mono at 48 kHz recorded at 60, stereo at 44.1 kHz recorded at 67.
Json bankJson() {
  return {{"samples",
           {{"60", {{"rate", 48000}, {"data", {noise(3000, 1)}}}},
            {"67", {{"rate", 44100}, {"data", {noise(2000, 2), noise(2000, 3)}}}}}},
          {"envelope", "ukulele"},
          {"gain", 0.31}};
}

SampleBank bank() {
  const auto sample = [](double rate, std::vector<std::vector<float>> channels) {
    auto buffer = std::make_shared<PCMBuffer>(AudioFormat{rate, channels.size()}, channels.front().size());
    buffer->setFrameLength(channels.front().size());
    for (std::size_t c = 0; c < channels.size(); ++c)
      std::copy(channels[c].begin(), channels[c].end(), buffer->channel(c).begin());
    return BufferedNoteSample::make(buffer);
  };
  SampleBank result{{}, NoteEnvelope::ukulele(), 0.31F};
  result.samples.emplace(60, sample(48000, {noise(3000, 1)}));
  result.samples.emplace(67, sample(44100, {noise(2000, 2), noise(2000, 3)}));
  return result;
}

Json renderRequest(Json actions, int channels = 2) {
  return {{"op", "render"},
          {"sampleRate", 44100},
          {"channels", channels},
          {"bank", bankJson()},
          {"actions", std::move(actions)}};
}

} // namespace

// The op drives a renderer over the bank it was given, action by action: the same as the library.
TEST(SoundOps, RenderAnswersEveryActionAsTheRendererDoes) {
  // At 44100 Hz note 61 runs over frames 0 to 1323, note 67 over 441 to 882, and note 64 starts
  // before frame 0 and ends at 1764. Frame 500 therefore lies within all three.
  const Json firstBar = {plan(61, 0.0, 0.03, 100, "accompaniment"), plan(67, 0.01, 0.02, 80, "melody"),
                         plan(64, -0.01, 0.04, 127, "accompaniment")};
  const Json secondBar = {plan(72, 0.0, 0.005, 90, "melody")};
  // The second bar starts at 0.03 s, frame 1323, so it is scheduled after the first 1000 frames
  // and begins inside the next 3000. Its note lasts until about frame 1543; the query at 1400
  // comes once rendering has reached frame 4000 and still finds it.
  const Json answers = result(renderRequest({{{"schedule", firstBar}, {"at", 0}},
                                             {{"sounding", 500}},
                                             {{"soundingMelody", 500}},
                                             {{"render", 1000}},
                                             {{"schedule", secondBar}, {"at", 0.03}},
                                             {{"render", 3000}},
                                             {{"soundingMelody", 1400}},
                                             {{"render", 0}}}));
  // Has to receive the same calls in the same order as the request, because the second render
  // depends on where the first one stopped.
  ProgressionPCMRenderer renderer(44100, 2, bank());
  renderer.schedule({{61, 0.0, 0.03, 100, {}, {}},
                     {67, 0.01, 0.02, 80, {}, ProgressionPlaybackNotePlan::Layer::melody},
                     {64, -0.01, 0.04, 127, {}, {}}},
                    0);
  const auto first = renderer.render(1000);
  renderer.schedule({{72, 0.0, 0.005, 90, {}, ProgressionPlaybackNotePlan::Layer::melody}}, 0.03);
  const auto second = renderer.render(3000);
  ASSERT_EQ(answers.size(), 8u);
  EXPECT_EQ(answers[0], nullptr);
  // Ascending by note, although 67 was scheduled before 64.
  EXPECT_EQ(answers[1], Json({61, 64, 67}));
  EXPECT_EQ(answers[2], Json({67}));
  EXPECT_EQ(answers[3], Json(first));
  EXPECT_EQ(answers[4], nullptr);
  EXPECT_EQ(answers[5], Json(second));
  EXPECT_EQ(answers[6], Json({72}));
  // Rendering no frames still answers one array per channel, here two empty ones.
  EXPECT_EQ(answers[7], Json({Json::array(), Json::array()}));
}

// Nothing is scheduled, so three frames on one channel are silence. 44100.0 has no fractional part
// and passes, while the next test has 44100.5 refused.
TEST(SoundOps, WholeNumbersWrittenAsDecimalsAreAccepted) {
  Json request = renderRequest({{{"render", 3}}}, 1);
  request["sampleRate"] = 44100.0;
  EXPECT_EQ(result(request), Json({{{0.0, 0.0, 0.0}}}));
}

TEST(SoundOps, UnreadableOrOversizedRequestsAreRefused) {
  // Replaces one value of an otherwise valid request, so a refusal can be traced to that value. A
  // pointer to a missing key, such as the sample "sixty", adds it.
  const auto with = [](const std::string& pointer, Json value) {
    Json request = renderRequest({{{"render", 10}}});
    request[Json::json_pointer(pointer)] = std::move(value);
    return request;
  };
  // The base request has two channels, so 5000001 frames make 10000002 values, just over the
  // limit. The pair of 3000000 and 2000001 frames reaches the same sum, which shows that the limit
  // holds for the request as a whole and not per render.
  const Json requests[] = {
      with("/sampleRate", 44100.5),
      with("/sampleRate", 0),
      with("/sampleRate", "44100"),
      with("/channels", 0),
      with("/channels", 33),
      with("/bank/envelope", "organ"),
      with("/bank/gain", "loud"),
      with("/bank/samples/sixty", {{"rate", 44100}, {"data", {{0.0}}}}),
      with("/bank/samples/60/data", Json::array()),
      with("/bank/samples/60/data", {{0.0, 1.0}, {0.0}}),
      with("/bank/samples/60/data", {{0.0, "x"}}),
      with("/bank/samples/60/rate", 0),
      with("/actions", {{{"render", -1}}}),
      with("/actions", {{{"render", 5'000'001}}}),
      with("/actions", {{{"render", 3'000'000}}, {{"render", 2'000'001}}}),
      with("/actions", {{{"render", 1.5}}}),
      with("/actions", {{{"play", 10}}}),
      with("/actions", {{{"render", 10}, {"sounding", 3}}}),
      with("/actions", {{{"sounding", "now"}}}),
      with("/actions", {{{"schedule", Json::array()}}}),
      with("/actions", {{{"schedule", {plan(60, 0, 1, 300, "melody")}}, {"at", 0}}}),
      with("/actions", {{{"schedule", {plan(60, 0, 1, 100, "bass")}}, {"at", 0}}}),
      with("/actions",
           {{{"schedule", {{{"offset", 0}, {"endOffset", 1}, {"velocity", 1}, {"layer", "melody"}}}}, {"at", 0}}}),
      with("/actions", "render"),
  };
  for (const Json& request : requests) {
    const Json response = answer(request);
    EXPECT_EQ(response["ok"], false) << request.dump().substr(0, 400);
    EXPECT_TRUE(response["error"].is_string());
  }
}

// Rendered samples, the notes of the note-set queries and an entry per action share one limit of 10000000 values.
TEST(SoundOps, NotesAnsweredCountTowardsTheLimitOfValues) {
  Json plans = Json::array();
  for (int midi = 60; midi < 80; ++midi) plans.push_back(plan(midi, 0, 1, 100, "accompaniment"));
  // One channel, so frames and samples are the same number. With 600 queries the sum is 9990000 +
  // 602 + 12000 = 10002602. Without the notes it would be 9990602, within the limit, so the
  // refusal depends on the notes being counted.
  const auto request = [&](std::size_t queries) {
    Json actions = {{{"schedule", plans}, {"at", 0}}};
    for (std::size_t i = 0; i < queries; ++i) actions.push_back({{"sounding", 10}});
    actions.push_back({{"render", 9'990'000}});
    return renderRequest(actions, 1);
  };
  // 9990000 samples, 602 action entries and 20 notes for each query: 470 queries are too many.
  const Json refused = answer(request(600));
  EXPECT_EQ(refused["ok"], false);
  // Checks the reason as well, since a refusal for anything else would also set ok to false.
  EXPECT_NE(refused.value("error", "").find("10000000 values"), std::string::npos) << refused;
}

} // namespace zemtrio
