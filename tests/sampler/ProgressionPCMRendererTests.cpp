/*
 * Compares the fast renderer with a reference renderer and checks its voices one rule at a time.
 * Plans are scheduled at a start time in seconds and become voices with start, gate end and end in
 * frames; rendering then moves the current frame forward. The comparison tests feed the same bank,
 * plans and piece sizes to both renderers, so their frames must stay in step. Later tests use
 * constant samples where the envelope or gain matters and noise where the position within the
 * sample does. Scheduling comes before rendering the frames concerned.
 */
#include "sampler/ProgressionPCMRenderer.h"

#include "ReferenceRenderer.h"
#include "SoundTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace zemtrio {

namespace {

using namespace SoundTestSupport;
using Layer = ProgressionPlaybackNotePlan::Layer;

constexpr double rate = 44100;
// Allowed difference per output value, since the two renderers calculate in different ways; tests
// that compare the fast renderer with itself ask for exact equality.
constexpr float tolerance = 1e-5F;

// A small reproducible generator, the same on every standard library.
class Dice {
public:
  explicit Dice(std::uint64_t seed) : state_(seed) {}
  // Steps a 64-bit linear congruential state, whose overflow wraps by definition for unsigned
  // integers. The upper 53 bits fit a double exactly, and scaling them by 2^-53 gives a value from
  // 0 up to but not including 1.
  double unit() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) * 0x1.0p-53;
  }
  double between(double low, double high) { return low + (high - low) * unit(); }
  // Both ends are included. For 0 to 2 the product lies below 3, so a draw of 0.99 gives 2.97 and
  // is cut to 2; since the unit draw stays below 1, high + 1 cannot come out.
  int integer(int low, int high) { return low + static_cast<int>(unit() * (high - low + 1)); }

private:
  std::uint64_t state_;
};

// Notes of every kind: releases during the attack, ordinary notes, notes that outlast their sample; onsets
// before the bar, so before frame 0 in the first bar; keys on and between the recorded ones.
std::vector<ProgressionPlaybackNotePlan> randomBar(Dice& dice, double barLength, int lowKey, int highKey) {
  // The draws share one state, so adding, removing or reordering one changes the notes that follow
  // for a given seed.
  std::vector<ProgressionPlaybackNotePlan> plans;
  const int count = dice.integer(6, 14);
  for (int n = 0; n < count; ++n) {
    const double offset = dice.between(-0.05, barLength);
    const int kind = dice.integer(0, 2);
    const double length = kind == 0   ? dice.between(0.0002, 0.008)
                          : kind == 1 ? dice.between(0.05, 0.6)
                                      : dice.between(0.6, 3.0);
    // About half the notes carry no gain and so take their loudness from the velocity instead.
    const std::optional<double> gain = dice.unit() < 0.5 ? std::optional(dice.between(0.05, 1)) : std::nullopt;
    const auto velocity = static_cast<std::uint8_t>(dice.integer(1, 127));
    const Layer layer = dice.unit() < 0.3 ? Layer::melody : Layer::accompaniment;
    // Keys reach four semitones beyond the recorded range on both sides, so the outermost samples
    // are also transposed outwards.
    plans.push_back({dice.integer(lowKey - 4, highKey + 4), offset, offset + length, velocity, gain, layer});
  }
  return plans;
}

struct Scenario {
  std::string name;
  double outputRate;
  std::size_t channels;
  SampleBank bank;
};

// Together the scenarios cover mono and stereo samples, one to three output channels, float and
// 16-bit storage, and sample rates equal to and different from the output's. Samples of 300 or 500
// frames run out long before most gates close.
std::vector<Scenario> scenarios() {
  return {
      {"piano, stereo samples at the output rate", rate, 2,
       bank({{48, noiseSample(30000, rate, 2, 1)},
             {50, noiseSample(90000, rate, 2, 2)},
             {52, noiseSample(300, rate, 2, 3)},
             {55, noiseSample(150000, rate, 2, 4)}})},
      {"ukulele, mono samples at 48 kHz into stereo", rate, 2,
       bank({{61, noiseSample(40000, 48000, 1, 5)},
             {64, noiseSample(500, 48000, 1, 6)},
             {67, noiseSample(100000, 48000, 1, 7)}},
            NoteEnvelope::ukulele(), SampleBank::ukuleleGain)},
      {"stereo samples into mono at 48 kHz", 48000, 1,
       bank({{60, noiseSample(60000, rate, 2, 8)}, {72, noiseSample(20000, 48000, 2, 9)}})},
      {"stereo samples into three channels", 22050, 3,
       bank({{40, noiseSample(50000, 22050, 2, 10)}, {45, noiseSample(8000, 44100, 1, 11)}}, NoteEnvelope::ukulele(),
            0.7F)},
      {"piano in 16 bits, at the output rate and converted", rate, 2,
       bank({{48, sixteenBitNoiseSample(30000, rate, 2, 21)},
             {55, sixteenBitNoiseSample(90000, 48000, 2, 22)},
             {60, sixteenBitNoiseSample(500, rate, 1, 23)}})},
  };
}

void expectClose(const std::vector<std::vector<float>>& fast, const std::vector<std::vector<float>>& reference,
                 std::int64_t at) {
  // The size checks come first because the loops index both sides by the fast renderer's sizes. A
  // failure returns from this helper only, so callers that must stop have to ask for it.
  ASSERT_EQ(fast.size(), reference.size());
  for (std::size_t c = 0; c < fast.size(); ++c) {
    ASSERT_EQ(fast[c].size(), reference[c].size());
    for (std::size_t i = 0; i < fast[c].size(); ++i)
      ASSERT_NEAR(fast[c][i], reference[c][i], tolerance) << "channel " << c << ", frame " << at + std::int64_t(i);
  }
}

// Bars of random notes scheduled a little ahead of the rendering, as the transport does, except that every
// third bar arrives late (its first notes start behind the frame already rendered); rendered in pieces of the
// given sizes in turn, and on to the end of the last release.
void compareWithReference(const Scenario& scenario, const std::vector<std::size_t>& pieces, std::uint64_t seed) {
  ProgressionPCMRenderer fast(scenario.outputRate, scenario.channels, scenario.bank);
  ReferenceRenderer reference(scenario.outputRate, scenario.channels, scenario.bank);
  // The samples are ordered by key, so the first and last entries give the recorded range; the
  // bank must not be empty.
  const auto [lowKey, highKey] = std::pair(scenario.bank.samples.begin()->first, scenario.bank.samples.rbegin()->first);
  Dice dice(seed);
  const double barLength = 1.3;
  std::size_t piece = 0;
  const auto renderUntil = [&](std::int64_t frame) {
    while (fast.frame() < frame) {
      // The last piece is cut to land exactly on the target frame. The piece index is kept between
      // calls, so the cycle carries on across bars rather than starting again at each one.
      const auto count = std::min<std::size_t>(pieces[piece++ % pieces.size()], std::size_t(frame - fast.frame()));
      // Read before rendering, which moves the frame on; failure messages need the position where
      // the piece began.
      const std::int64_t at = fast.frame();
      expectClose(fast.render(count), reference.render(count), at);
    }
  };
  for (int bar = 0; bar < 6; ++bar) {
    // At the first bar the start is -0.2 s and rendering stops at 1.0 s, ahead of the second bar's
    // 1.1 s. After the third bar it runs on to 4.1 s, though the fourth bar starts at 3.7 s, so
    // some of those notes arrive when their onset has already been rendered.
    const double start = bar * barLength - 0.2;
    const auto plans = randomBar(dice, barLength, lowKey, highKey);
    fast.schedule(plans, start);
    reference.schedule(plans, start);
    const double renderedAhead = bar % 3 == 2 ? 0.4 : -0.1;
    renderUntil(std::llround((start + barLength + renderedAhead) * scenario.outputRate));
  }
  // Goes past the last voice's end so that the silence behind it is compared too.
  renderUntil(fast.lastEnd() + 1000);
}

// Advances the renderer for all channels but returns one, so a second call gives the following
// frames, not another channel of the same ones.
std::vector<float> rendered(ProgressionPCMRenderer& renderer, std::size_t frames, std::size_t channel = 0) {
  return renderer.render(frames)[channel];
}

} // namespace

TEST(ProgressionPCMRenderer, MatchesTheReferenceFormulasInPiecesOfEverySize) {
  // The sizes include single frames, lengths one off 512, and 100000, which exceeds the longest
  // stretch between bars (1.8 s, or 86400 frames at 48 kHz), so one call there covers a stretch
  // whole.
  const std::vector<std::vector<std::size_t>> pieceSizes = {
      {512}, {1, 7, 64, 511, 513, 1000}, {4096, 3, 44100, 255}, {100000}};
  std::uint64_t seed = 1;
  for (const Scenario& scenario : scenarios())
    for (const auto& pieces : pieceSizes) {
      SCOPED_TRACE(scenario.name + ", first piece " + std::to_string(pieces.front()));
      compareWithReference(scenario, pieces, seed++);
      // Fatal checks inside the helpers end only the helpers; without this the remaining
      // combinations would run on after a mismatch.
      if (HasFatalFailure()) return;
    }
}

// 70 s of one resampled note: the position must not drift from rate × frames however long the note.
TEST(ProgressionPCMRenderer, LongResampledNoteStaysOnTheReference) {
  // Key 61 played from the sample at 60 advances 2^(1/12) × 48000 / 44100 ≈ 1.153 sample frames
  // for each output frame. The 3.5 million frames therefore last about 68.8 s, and a small error
  // in the step would add up over some three million output frames.
  const SampleBank longBank = bank({{60, noiseSample(3'500'000, 48000, 2, 12)}});
  ProgressionPCMRenderer fast(rate, 2, longBank);
  ReferenceRenderer reference(rate, 2, longBank);
  const std::vector<ProgressionPlaybackNotePlan> plans = {plan(61, 0, 70)};
  fast.schedule(plans, 0);
  reference.schedule(plans, 0);
  for (std::int64_t at = 0; at < std::int64_t(71 * rate); at += 44100)
    expectClose(fast.render(44100), reference.render(44100), at);
}

TEST(ProgressionPCMRenderer, ChoosesTheNearestSampleAndTheHigherOneAtEqualDistance) {
  // The two samples have equal contents, so it is the pointer that tells which one a voice took.
  const auto low = constantSample(0.5F, 1000, 48000);
  const auto high = constantSample(0.5F, 1000, 48000);
  const struct {
    int midi;
    std::shared_ptr<const NoteSample> sample;
    int recordedAt;
  } cases[] = {{61, high, 62}, {60, low, 60},  {62, high, 62}, {59, low, 60},
               {40, low, 60},  {63, high, 62}, {90, high, 62}};
  for (const auto& example : cases) {
    ProgressionPCMRenderer renderer(rate, 2, bank({{60, low}, {62, high}}));
    renderer.schedule({plan(example.midi, 0, 1)}, 0);
    ASSERT_EQ(renderer.voices().size(), 1u);
    const auto& voice = renderer.voices().front();
    EXPECT_EQ(voice.sample, example.sample) << example.midi;
    // The step combines transposition and rate conversion. Key 61 from the sample at 62 gives
    // 2^(-1/12) × 48000 / 44100 ≈ 1.027.
    EXPECT_DOUBLE_EQ(voice.rate, std::pow(2.0, (example.midi - example.recordedAt) / 12.0) * 48000 / rate);
  }
}

TEST(ProgressionPCMRenderer, VoicesTakeTheirFramesGainAndLayerFromThePlan) {
  ProgressionPCMRenderer renderer(rate, 2, bank({{60, constantSample(1, 200000)}}, NoteEnvelope::piano(), 0.5F));
  // Plan times are relative to the start of 2 s, so an onset of 0.25 falls at 2.25 s.
  renderer.schedule({plan(60, 0.25, 1.25, 0.8), plan(62, 0.5, 0.75, std::nullopt, 127), melodyPlan(64, 1, 1.5)}, 2);
  const auto& voices = renderer.voices();
  ASSERT_EQ(voices.size(), 3u);
  EXPECT_EQ(voices[0].id, 1u);
  EXPECT_EQ(voices[2].id, 3u);
  EXPECT_EQ(voices[0].start, 99225);    // 2.25 s
  EXPECT_EQ(voices[0].gateEnd, 143325); // 3.25 s
  // The piano's release adds half a second, 22050 frames, after the gate.
  EXPECT_EQ(voices[0].end, 143325 + 22050);
  // The bank's gain multiplies the note's: 0.5 × 0.8.
  EXPECT_FLOAT_EQ(voices[0].gain, 0.4F);
  EXPECT_FLOAT_EQ(voices[1].gain, 0.5F); // velocity 127 without a gain
  EXPECT_FALSE(voices[0].melody);
  EXPECT_TRUE(voices[2].melody);
}

TEST(ProgressionPCMRenderer, PlansThatCannotSoundMakeNoVoice) {
  // Covers gates that close no later than their onset, notes over by frame 0, and onsets that give
  // no usable frame number.
  const struct {
    const char* what;
    ProgressionPlaybackNotePlan plan;
  } cases[] = {
      {"end equal to the onset", plan(60, 0.5, 0.5)},
      {"end before the onset", plan(60, 0.5, 0.4)},
      {"start and end before frame 0", plan(60, -0.5, -0.1)},
      {"end at frame 0 itself", plan(60, -0.5, 0)},
      {"onset that is not a number", plan(60, std::nan(""), 1)},
      {"onset at minus infinity", plan(60, -INFINITY, 1)},
  };
  for (const auto& example : cases) {
    ProgressionPCMRenderer renderer(rate, 1, bank({{60, constantSample(1, 1000)}}));
    renderer.schedule({example.plan}, 0);
    EXPECT_TRUE(renderer.voices().empty()) << example.what;
    const auto output = rendered(renderer, 2000);
    EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](float v) { return v == 0; })) << example.what;
  }
  // With no samples there is nothing to choose from, yet rendering still gives both channels at
  // the requested length, filled with zeros.
  ProgressionPCMRenderer empty(rate, 2, bank({}));
  empty.schedule({plan(60, 0, 1)}, 0);
  EXPECT_TRUE(empty.voices().empty());
  EXPECT_EQ(empty.render(100), std::vector<std::vector<float>>(2, std::vector<float>(100, 0.0F)));
}

// The mended fault: without the gate check, a note scheduled at -0.5 ... -0.1 s would be raised to frame 0 and
// release from the attack at -0.1 s, 1 − e^(66) ≈ −5e28 times the sample.
TEST(ProgressionPCMRenderer, NoteEndingBeforeFrameZeroIsSilentButOneEndingAfterItSounds) {
  ProgressionPCMRenderer renderer(rate, 1, bank({{60, constantSample(1, 100000)}}));
  // The second note's onset is raised to frame 0, while its gate end stays at 0.002 × 44100 =
  // 88.2, cut to 88. Frame 100 therefore lies in its release and is still heard.
  renderer.schedule({plan(60, -0.5, -0.1), plan(60, -0.1, 0.002)}, 0);
  ASSERT_EQ(renderer.voices().size(), 1u);
  EXPECT_EQ(renderer.voices()[0].start, 0);
  EXPECT_EQ(renderer.voices()[0].gateEnd, 88);
  const auto output = rendered(renderer, 30000);
  EXPECT_LE(*std::max_element(output.begin(), output.end()), 1.0F);
  EXPECT_GT(output[100], 0.0F);
}

TEST(ProgressionPCMRenderer, NoteStartingBeforeFrameZeroPlaysFromTheBeginningOfItsSample) {
  // Noise makes a shift visible. Had the 441 frames before frame 0 been skipped in the sample, the
  // two outputs would differ; a constant sample would hide that.
  const SampleBank noise = bank({{60, noiseSample(50000, rate, 1)}});
  ProgressionPCMRenderer early(rate, 1, noise);
  early.schedule({plan(60, -0.01, 0.5)}, 0);
  ProgressionPCMRenderer onTime(rate, 1, noise);
  onTime.schedule({plan(60, 0, 0.5)}, 0);
  EXPECT_EQ(early.voices()[0].start, 0);
  EXPECT_EQ(rendered(early, 30000), rendered(onTime, 30000));
}

TEST(ProgressionPCMRenderer, NoteLongerThanItsSampleStopsWithTheSampleWithoutRelease) {
  const auto sample = noiseSample(1000, rate, 1);
  ProgressionPCMRenderer renderer(rate, 1, bank({{60, sample}}));
  renderer.schedule({plan(60, 0, 1, 0.5)}, 0);
  // Key and rate match the sample, so it is read one frame per output frame and ends at 1000, far
  // before the gate at 44100.
  EXPECT_EQ(renderer.voices()[0].end, 1000);
  const auto output = rendered(renderer, 2000);
  // Past the attack the level is 1: the last frame is the sample's own, and then nothing.
  EXPECT_FLOAT_EQ(output[999], 0.5F * sample->channel(0)[999]);
  EXPECT_TRUE(std::all_of(output.begin() + 1000, output.end(), [](float v) { return v == 0; }));
}

TEST(ProgressionPCMRenderer, ReleaseDuringTheAttackFadesFromTheLevelReached) {
  const NoteEnvelope envelope = NoteEnvelope::piano();
  ProgressionPCMRenderer renderer(rate, 1, bank({{60, constantSample(1, 100000)}}));
  renderer.schedule({plan(60, 0, 0.002)}, 0); // 88 frames, a quarter of the attack
  const auto output = rendered(renderer, 30000);
  const double reached = 1 - std::exp(-88 / rate / envelope.attackConstant);
  EXPECT_NEAR(output[87], 1 - std::exp(-87 / rate / envelope.attackConstant), 1e-6);
  // Frame 87 is the last of the attack. Frame 88 is the first of the release, whose own level
  // starts at 1 and is multiplied by the level reached, so the output has no jump to full
  // loudness.
  EXPECT_NEAR(output[88], reached, 1e-6);
  const double y = 4410 / rate;
  EXPECT_NEAR(output[88 + 4410], reached * std::exp(-y / envelope.releaseConstant), 1e-6);
  EXPECT_LT(*std::max_element(output.begin(), output.end()), 0.75F);
  EXPECT_EQ(renderer.voices()[0].end, 88 + 22050);
}

TEST(ProgressionPCMRenderer, MonoSampleSoundsTheSameInEveryChannel) {
  ProgressionPCMRenderer renderer(rate, 2, bank({{60, noiseSample(40000, 48000, 1)}}));
  renderer.schedule({plan(61, 0.01, 0.3), plan(58, 0.1, 0.2)}, 0);
  const auto output = renderer.render(30000);
  EXPECT_EQ(output[0], output[1]);
  // Guards the equality above, which two silent channels would also satisfy.
  EXPECT_TRUE(std::any_of(output[0].begin(), output[0].end(), [](float v) { return v != 0; }));
}

TEST(ProgressionPCMRenderer, RenderingNothingGivesEmptyChannelsAndKeepsTheFrame) {
  ProgressionPCMRenderer renderer(rate, 2, bank({{60, constantSample(1, 1000)}}));
  renderer.render(300);
  // An empty request still returns one list per channel, and the position stays where the 300
  // frames left it.
  EXPECT_EQ(renderer.render(0), std::vector<std::vector<float>>(2));
  EXPECT_EQ(renderer.frame(), 300);
}

TEST(ProgressionPCMRenderer, SoundingHoldsTheKeysDownNotTheReleases) {
  ProgressionPCMRenderer renderer(rate, 2, bank({{60, constantSample(1, 100000)}}));
  // A key counts from its onset frame up to, but not including, its gate end. Key 72 is held by
  // two overlapping notes: the first ends at 22050, but the second lasts from 17640 to 26460, so
  // the key stays in the set until then.
  renderer.schedule({plan(60, 0, 0.5), plan(64, 0.25, 1), melodyPlan(72, 0.25, 0.5), melodyPlan(72, 0.4, 0.6)}, 0);
  const struct {
    std::int64_t frame;
    std::set<int> sounding;
    std::set<int> melody;
  } cases[] = {{0, {60}, {}},
               {11025, {60, 64, 72}, {72}},
               {22049, {60, 64, 72}, {72}},
               {22050, {64, 72}, {72}}, // 60 goes up here and is still heard
               {26460, {64}, {}},
               {44100, {}, {}}};
  for (const auto& example : cases) {
    EXPECT_EQ(renderer.sounding(example.frame), example.sounding) << example.frame;
    EXPECT_EQ(renderer.soundingMelody(example.frame), example.melody) << example.frame;
  }
  EXPECT_NE(rendered(renderer, 23000)[22500], 0.0F);
}

TEST(ProgressionPCMRenderer, ForgetsAVoiceOneSecondAfterItFallsSilent) {
  ProgressionPCMRenderer renderer(rate, 1, bank({{60, constantSample(1, 100000)}}));
  renderer.schedule({plan(60, 0, 0.5), plan(60, 3, 4)}, 0);
  const std::int64_t end = renderer.voices()[0].end; // 0.5 s + 0.5 s of release
  EXPECT_EQ(end, 44100);
  EXPECT_EQ(renderer.lastEnd(), 4 * 44100 + 22050);
  // The voice ends at 44100 and is still listed after rendering up to 88200, exactly one second
  // later; one more frame drops it. The note that remains keeps its id of 2, so ids do not follow
  // positions in the list.
  renderer.render(std::size_t(end + 44100));
  EXPECT_EQ(renderer.voices().size(), 2u);
  renderer.render(1);
  ASSERT_EQ(renderer.voices().size(), 1u);
  EXPECT_EQ(renderer.voices()[0].id, 2u);
}

TEST(ProgressionPCMRenderer, RendersIntoABufferAsIntoLists) {
  const SampleBank noise = bank({{60, noiseSample(50000, 48000, 2)}});
  ProgressionPCMRenderer lists(rate, 2, noise);
  ProgressionPCMRenderer buffer(rate, 2, noise);
  for (ProgressionPCMRenderer* renderer : {&lists, &buffer}) renderer->schedule({plan(62, 0, 0.3)}, 0);
  PCMBuffer into({rate, 2}, 20000);
  into.setFrameLength(20000);
  std::fill(into.channel(0).begin(), into.channel(0).end(), 9.0F); // what was there before goes
  // Only 15000 of the 20000 frames are asked for, so the buffer's length must shrink to match. The
  // 9.0 written beforehand would show up if rendering added to the buffer instead of replacing its
  // contents.
  buffer.render(into, 15000);
  const auto expected = lists.render(15000);
  EXPECT_EQ(into.frameLength(), 15000u);
  for (std::size_t c = 0; c < 2; ++c)
    EXPECT_TRUE(std::equal(expected[c].begin(), expected[c].end(), into.channel(c).begin()));
  EXPECT_EQ(buffer.frame(), 15000);
}

} // namespace zemtrio
