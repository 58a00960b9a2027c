/*
 * Drives an audio graph through a simulated device and a virtual clock, so rendering, timers and
 * callbacks run in a fixed order. A test attaches players or mixers, schedules buffers with
 * recognisable sample values, pulls periods and compares the output frame by frame. Rendering and
 * callbacks are separate steps: a pulled period gives the samples at once, while completions and
 * notifications wait on the executor until the clock advances. That is why tests advance the clock
 * before they read the log. The host time of a frame comes from the same device, so timed starts
 * can be checked to the exact frame.
 */
#include "platform/audio/AudioGraph.h"
#include "platform/audio/PCM16.h"
#include "platform/runtime/ManualExecutor.h"
#include "platform/sim/SimulatedAudioDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

constexpr AudioFormat stereo{48000, 2};
constexpr AudioFormat mono{48000, 1};
// 256 frames at 48000 Hz last about 5.33 ms, so the usual `clock.advance(0.01)` covers nearly two
// periods.
constexpr std::size_t period = 256;

// Sample i of every channel is `first + i * step`.
std::shared_ptr<const PCMBuffer> ramp(const AudioFormat& format, std::size_t frames, float first = 1, float step = 1) {
  // Whole numbers of this size are exact in a float, so tests can compare with EXPECT_EQ and read
  // from a sample's value which source frame it came from: with the defaults, value 257 is frame
  // 256.
  auto buffer = std::make_shared<PCMBuffer>(format, frames);
  buffer->setFrameLength(frames);
  for (std::size_t c = 0; c < format.channelCount; ++c)
    for (std::size_t i = 0; i < frames; ++i) buffer->channel(c)[i] = first + static_cast<float>(i) * step;
  return buffer;
}

// A step of 0 leaves `first` in every frame.
std::shared_ptr<const PCMBuffer> constant(const AudioFormat& format, std::size_t frames, float value) {
  return ramp(format, frames, value, 0);
}

std::vector<float> samples(const PCMBuffer& buffer, std::size_t channel = 0) {
  const auto span = buffer.channel(channel);
  return {span.begin(), span.end()};
}

// Looks at channel 0 alone. The result is an index, so a sound at the very first frame gives 0,
// which still counts as a result; an empty optional means that the channel was silent throughout.
std::optional<std::size_t> firstSound(const PCMBuffer& buffer) {
  const auto span = buffer.channel(0);
  for (std::size_t i = 0; i < span.size(); ++i)
    if (span[i] != 0) return i;
  return std::nullopt;
}

// The members are built in this order because each needs an earlier one: the executor takes the
// clock, the device takes both, and `graph` refers to the device's own graph.
struct AudioGraphTest : testing::Test {
  VirtualClock clock{100};
  ManualExecutor events{clock};
  SimulatedAudioDevice device{clock, events, stereo, AudioRoute{{"Speakers"}, {"Microphone"}}};
  AudioGraph& graph = device.graph();
  std::vector<std::string> log;

  PlayerNode& player(const AudioFormat& format = stereo) { return graph.attachPlayer(format, graph.mainMixer()); }

  // One device period: rendered at the host time of its first frame, then time moves on to the next.
  PCMBuffer cycle(std::size_t frames = period) {
    // The order matters: pulling first renders at the host time of the period's first frame.
    // Advancing first would shift each period's host time by one period, and could run callbacks
    // before the sound they follow.
    PCMBuffer output = device.pull(frames);
    clock.advance(static_cast<double>(frames) / stereo.sampleRate);
    return output;
  }

  // Joins the periods into one buffer, so index i is the i-th frame after the first pulled one,
  // whatever period it fell in: frame 3 of the third period is index 2 * 256 + 3 = 515.
  PCMBuffer cycles(std::size_t count) {
    PCMBuffer all(stereo, count * period);
    all.setFrameLength(count * period);
    for (std::size_t n = 0; n < count; ++n) {
      const PCMBuffer one = cycle();
      for (std::size_t c = 0; c < stereo.channelCount; ++c)
        std::copy(one.channel(c).begin(), one.channel(c).end(), all.channel(c).begin() + static_cast<long>(n * period));
    }
    return all;
  }

  // The name is copied into the callback, which may run long after this call has returned; the log
  // is reached through the fixture.
  PlayerNode::Completion record(std::string name) {
    return [this, name] { log.push_back(name); };
  }
};

} // namespace

TEST_F(AudioGraphTest, APlayingPlayerPlaysItsBuffersBackToBackFromTheNextCycle) {
  PlayerNode& node = player();
  node.scheduleBuffer(ramp(stereo, 100, 1));
  node.scheduleBuffer(ramp(stereo, 50, 1001));
  node.play();
  EXPECT_TRUE(node.isPlaying());
  const PCMBuffer output = cycle();
  // Frames 0 to 99 hold 1 to 100, frames 100 to 149 hold 1001 to 1050, and the remaining 106 stay
  // 0. A gap or an overlap at the joint would shift the second run.
  std::vector<float> expected(period, 0.0F);
  for (std::size_t i = 0; i < 100; ++i) expected[i] = static_cast<float>(1 + i);
  for (std::size_t i = 0; i < 50; ++i) expected[100 + i] = static_cast<float>(1001 + i);
  EXPECT_EQ(samples(output, 0), expected);
  EXPECT_EQ(samples(output, 1), expected);
}

// A server may run cycles without a client that was late: what those cycles held is never heard, and the player goes
// on where its timeline is, across the end of a buffer too, with every buffer it passed completed. A gap of a single
// period is how PipeWire reports a late cycle that is still heard: the player goes on from where it was.
TEST_F(AudioGraphTest, CyclesRunWithoutTheGraphAreSkippedSoThePlayerStaysOnItsTimeline) {
  PlayerNode& node = player();
  node.scheduleBuffer(ramp(stereo, 600, 1), {}, record("first"));
  node.scheduleBuffer(ramp(stereo, 900, 1001), {}, record("second"));
  node.play();
  EXPECT_EQ(cycle().channel(0)[0], 1);
  device.miss(period);
  EXPECT_EQ(cycle().channel(0)[0], 257);
  device.miss(2 * period);
  // Five periods have passed on the device (two rendered, three missed), 1280 frames in all. The
  // single missed one is not skipped, which leaves the player at 1024. The first buffer took 600
  // of these, so the second is at its frame 424, whose value is 1425.
  EXPECT_EQ(cycle().channel(0)[0], 1001 + (5 * period - 600 - period));
  clock.advance(0.01);
  // After this cycle the player is at frame 1280 of the 1500 scheduled, so the second buffer is
  // still playing and must not have completed.
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
}

TEST_F(AudioGraphTest, NothingPlaysBeforePlayAndPlayingAgainChangesNothing) {
  PlayerNode& node = player();
  node.scheduleBuffer(ramp(stereo, 300));
  EXPECT_FALSE(node.isPlaying());
  EXPECT_FALSE(firstSound(cycle()));
  node.play();
  const PCMBuffer first = cycle();
  node.play();
  const PCMBuffer second = cycle();
  EXPECT_EQ(first.channel(0)[0], 1);
  EXPECT_EQ(second.channel(0)[0], 257); // went on, did not restart
  // The buffer has 300 frames, 256 of them played in the first cycle, so the last one falls at
  // index 43 and silence follows.
  EXPECT_EQ(second.channel(0)[43], 300);
  EXPECT_EQ(second.channel(0)[44], 0);
}

TEST_F(AudioGraphTest, ABufferAtAHostTimeStartsAtTheFrameOfThatTime) {
  PlayerNode& node = player();
  node.play();
  cycle(); // the player runs from frame 0
  // The frames sit on the edges where an error of one would show: 256 opens the next period, 511
  // closes it and 512 opens the one after. 256 and 257 are neighbours, and 900 lies two periods
  // further on. Buffers of one frame make each start visible by itself.
  for (std::int64_t frame : {256, 257, 300, 511, 512, 900}) {
    node.scheduleBuffer(constant(stereo, 1, 1), {.atHostTime = device.hostTime(frame)});
  }
  const PCMBuffer output = cycles(4); // frames 256 ... 1279
  std::vector<std::size_t> heard;
  // Output index 0 is device frame 256, because one cycle ran before these four.
  for (std::size_t i = 0; i < output.frameLength(); ++i)
    if (output.channel(0)[i] != 0) heard.push_back(256 + i);
  EXPECT_EQ(heard, (std::vector<std::size_t>{256, 257, 300, 511, 512, 900}));
}

TEST_F(AudioGraphTest, ALateTimedBufferStartsAtOnce) {
  PlayerNode& node = player();
  node.play();
  cycles(2);
  // Two cycles have run, so the next frame is 512 and frame 100 is already past. The buffer is
  // neither dropped nor cut at its start: it begins at index 0 of the next cycle.
  node.scheduleBuffer(constant(stereo, 10, 1), {.atHostTime = device.hostTime(100)});
  EXPECT_EQ(firstSound(cycle()), 0U);
}

TEST_F(AudioGraphTest, PlayAtAHostTimeStartsThePlayersTimelineThere) {
  PlayerNode& node = player();
  node.scheduleBuffer(ramp(stereo, 10));
  node.play(device.hostTime(300));
  EXPECT_FALSE(firstSound(cycle()));
  // The second cycle covers frames 256 to 511, so frame 300 is its index 44.
  EXPECT_EQ(firstSound(cycle()), 300U - period);
  const std::optional<AudioTime> rendered = node.lastRenderTime();
  ASSERT_TRUE(rendered);
  const std::optional<AudioTime> playerTime = node.playerTime(*rendered);
  ASSERT_TRUE(playerTime);
  EXPECT_TRUE(playerTime->sampleTimeValid);
  // The last render time is the first frame of the latest cycle, 256, which lies before the
  // player's start at 300. Its player time is therefore -44, and is still marked valid: 256 -
  // (-44) = 300.
  EXPECT_EQ(rendered->sampleTime - playerTime->sampleTime, 300);
  EXPECT_EQ(playerTime->sampleRate, 48000);
}

TEST_F(AudioGraphTest, PlayerTimeRunsWhilePlayingEvenWithoutBuffersAndEndsWithStop) {
  PlayerNode& node = player();
  ASSERT_FALSE(node.lastRenderTime());
  cycle();
  EXPECT_FALSE(node.playerTime(*node.lastRenderTime()));
  node.play();
  cycles(3);
  const AudioTime rendered = *node.lastRenderTime();
  // Four cycles have run and the render time names the first frame of the last one, 3 * 256 = 768.
  // The player started one cycle late, at frame 256, so its own time there is 768 - 256 = 512.
  EXPECT_EQ(rendered.sampleTime, 768);
  EXPECT_EQ(rendered.hostTime, device.hostTime(768));
  EXPECT_EQ(node.playerTime(rendered)->sampleTime, 512);
  node.stop();
  cycle();
  EXPECT_FALSE(node.isPlaying());
  EXPECT_FALSE(node.playerTime(*node.lastRenderTime()));
}

TEST_F(AudioGraphTest, PauseHoldsTheSoundAndTheTimeAndPlayResumesThere) {
  PlayerNode& node = player();
  node.scheduleBuffer(ramp(stereo, 1000));
  node.play();
  EXPECT_EQ(cycle().channel(0)[255], 256);
  node.pause();
  EXPECT_FALSE(node.isPlaying());
  EXPECT_FALSE(firstSound(cycle()));
  // While paused, the player's time stays at the frame where it will go on, though the device's
  // time keeps running. Two silent cycles later it resumes with source frame 256, whose value is
  // 257, and its time is still 256.
  EXPECT_EQ(node.playerTime(*node.lastRenderTime())->sampleTime, 256);
  cycle();
  node.play();
  const PCMBuffer resumed = cycle();
  EXPECT_EQ(resumed.channel(0)[0], 257);
  EXPECT_EQ(node.playerTime(*node.lastRenderTime())->sampleTime, 256);
}

TEST_F(AudioGraphTest, CompletionsRunOnTheExecutorOnceTheirBufferHasPlayed) {
  PlayerNode& node = player();
  node.scheduleBuffer(ramp(stereo, 100), {}, record("first"));
  node.scheduleBuffer(ramp(stereo, 200), {}, record("second"));
  node.play();
  // Pulls directly instead of through `cycle()`, which would advance the clock and let the
  // executor run. The period's 256 frames finish the first buffer and 156 frames of the second, so
  // one completion is due once time moves.
  device.pull(period);
  EXPECT_TRUE(log.empty()); // never from the rendering thread
  clock.advance(0.01);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  cycle();
  clock.advance(0.01);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST_F(AudioGraphTest, StopDropsEverythingScheduledAndRunsTheirCompletions) {
  PlayerNode& node = player();
  node.scheduleBuffer(ramp(stereo, 1000), {}, record("playing"));
  node.scheduleBuffer(ramp(stereo, 1000), {}, record("queued"));
  node.play();
  cycle();
  node.stop();
  cycle();
  clock.advance(0.01);
  // Neither buffer reached its end, yet both completions run, in the order of scheduling. Callers
  // can thus count on a completion for dropped buffers too.
  EXPECT_EQ(log, (std::vector<std::string>{"playing", "queued"}));
  node.play();
  EXPECT_FALSE(firstSound(cycle()));
}

TEST_F(AudioGraphTest, AnInterruptingBufferReplacesWhatIsPlayingAndQueued) {
  PlayerNode& node = player();
  node.scheduleBuffer(constant(stereo, 1000, 0.5F), {}, record("playing"));
  node.scheduleBuffer(constant(stereo, 1000, 0.5F), {}, record("queued"));
  node.play();
  cycle();
  node.scheduleBuffer(constant(stereo, 10, 0.25F), {.interrupts = true}, record("interrupting"));
  const PCMBuffer output = cycle();
  EXPECT_EQ(output.channel(0)[0], 0.25F);
  // Silence after the ten interrupting frames shows that the replaced buffers do not come back,
  // although both had sound left.
  EXPECT_EQ(output.channel(0)[10], 0);
  clock.advance(0.01);
  EXPECT_EQ(log, (std::vector<std::string>{"playing", "queued", "interrupting"}));
}

TEST_F(AudioGraphTest, MixersSumTheirInputsScaledByEveryVolumeOnTheWay) {
  MixerNode& instruments = graph.attachMixer(graph.mainMixer());
  PlayerNode& quiet = graph.attachPlayer(stereo, instruments);
  PlayerNode& direct = player();
  quiet.setVolume(0.5F);
  instruments.setVolume(0.5F);
  graph.mainMixer().setVolume(2);
  quiet.scheduleBuffer(constant(stereo, period, 0.25F));
  direct.scheduleBuffer(constant(stereo, period, 0.125F));
  quiet.play();
  direct.play();
  EXPECT_EQ(quiet.volume(), 0.5F);
  // By hand: 0.5 * 0.5 * 0.25 = 0.0625 from the quiet player, plus 0.125 from the direct one,
  // doubled by the main mixer to 0.375. The volumes were set before the first cycle, so they apply
  // in full from its start without a fade.
  EXPECT_FLOAT_EQ(cycle().channel(1)[17], 2 * (0.5F * 0.5F * 0.25F + 0.125F));
}

// A volume change on the way from a player to the output fades over the next cycle along a straight line,
// without a step at its start; the cycle after plays at the new volume.
TEST_F(AudioGraphTest, AVolumeChangeRampsOverTheNextCycleWithoutAStep) {
  MixerNode& instruments = graph.attachMixer(graph.mainMixer());
  PlayerNode& node = graph.attachPlayer(stereo, instruments);
  node.scheduleBuffer(constant(stereo, 20 * period, 0.5F));
  node.play();
  // The changes build on each other, so `gain` is the product of the three volumes so far. The
  // player's 1.5 survives the mixer's silence and returns with it, and the main mixer then halves
  // it to 0.75.
  const struct {
    const char* change;
    std::function<void()> apply;
    float gain; // from the player to the output, afterwards
  } changes[] = {
      {"player down", [&] { node.setVolume(0.25F); }, 0.25F},
      {"player up", [&] { node.setVolume(1.5F); }, 1.5F},
      {"mixer to silence", [&] { instruments.setVolume(0); }, 0},
      {"mixer back", [&] { instruments.setVolume(1); }, 1.5F},
      {"main mixer", [&] { graph.mainMixer().setVolume(0.5F); }, 0.75F},
  };
  float before = samples(cycle()).back();
  for (const auto& change : changes) {
    SCOPED_TRACE(change.change);
    change.apply();
    const std::vector<float> ramp = samples(cycle());
    const float after = 0.5F * change.gain;
    // Frame i is expected at `before + step * (i + 1)`: the first frame has already moved by one
    // step and frame 255 lands on the new level. For the first change the level goes from 0.5 to
    // 0.125, a step of -0.375 / 256.
    const float step = (after - before) / static_cast<float>(period);
    float farthestFromTheLine = 0;
    for (std::size_t i = 0; i < period; ++i)
      farthestFromTheLine =
          std::max(farthestFromTheLine, std::abs(ramp[i] - (before + step * static_cast<float>(i + 1))));
    EXPECT_LT(farthestFromTheLine, 1e-6F);
    EXPECT_TRUE(after > before ? std::is_sorted(ramp.begin(), ramp.end())
                               : std::is_sorted(ramp.begin(), ramp.end(), std::greater<>()));
    // Exact equality, unlike the tolerance along the line: rounding must not leave an offset that
    // would jump when the next cycle plays at the steady volume.
    EXPECT_EQ(ramp.back(), after);
    EXPECT_EQ(samples(cycle()), std::vector<float>(period, after));
    before = after;
  }
}

// Fading is for sound that plays on: a player that resumes starts at the volume set meanwhile.
TEST_F(AudioGraphTest, APlayerResumesAtTheVolumeSetWhilePaused) {
  PlayerNode& node = player();
  node.scheduleBuffer(constant(stereo, 10 * period, 0.5F));
  node.play();
  cycle();
  node.pause();
  cycle();
  node.setVolume(0.5F);
  node.play();
  // Comparing the whole period catches a fade as well as a wrong level: a ramp from the old volume
  // would start near 0.5 instead of at 0.25.
  EXPECT_EQ(samples(cycle()), std::vector<float>(period, 0.25F));
}

// Sound decaying into the denormal range would cost many times more to mix: the graph renders it as silence,
// and leaves the calling thread's floating-point mode as it found it.
TEST_F(AudioGraphTest, DenormalSamplesAreRenderedAsSilence) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "denormals are flushed on x86-64 only";
#endif
  // A quarter of the smallest normal float is denormal but not zero, so without flushing
  // `firstSound` would find it at frame 0.
  PlayerNode& node = player();
  node.scheduleBuffer(constant(stereo, period, std::numeric_limits<float>::min() / 4));
  node.play();
  EXPECT_FALSE(firstSound(cycle()));
  // `volatile` keeps the compiler from working out the division in advance. It then runs in this
  // thread's current floating-point mode, where it would give 0 if the cycle had left flushing
  // switched on.
  volatile float smallestNormal = std::numeric_limits<float>::min();
  EXPECT_GT(smallestNormal / 2, 0.0F);
}

TEST_F(AudioGraphTest, AMonoPlayerFeedsEveryOutputChannel) {
  PlayerNode& node = player(mono);
  node.scheduleBuffer(ramp(mono, 4));
  node.play();
  const PCMBuffer output = cycle();
  EXPECT_EQ(output.channel(0)[3], 4);
  EXPECT_EQ(output.channel(1)[3], 4);
}

TEST_F(AudioGraphTest, APlayerAtAnotherRateIsConvertedToTheOutputRate) {
  const AudioFormat half{24000, 1};
  PlayerNode& node = player(half);
  node.scheduleBuffer(ramp(half, 4, 0));
  node.scheduleBuffer(ramp(half, 2, 10));
  node.play();
  const std::vector<float> output = samples(cycle());
  // Each source frame covers two output frames, with the midpoint between neighbours in the
  // second. The last frame of a buffer is held instead, so 3 is followed by 3 and not by a value
  // on the way to 10. Six source frames fill twelve outputs, and the thirteenth checks the silence
  // after them.
  EXPECT_EQ(std::vector<float>(output.begin(), output.begin() + 13),
            (std::vector<float>{0, 0.5F, 1, 1.5F, 2, 2.5F, 3, 3, 10, 10.5F, 11, 11, 0}));
}

// A buffer held in 16 bits plays within one step (1/32768) of the floats it was made from, full scale included, at
// the output's rate and converted from another.
TEST_F(AudioGraphTest, ASixteenBitBufferPlaysAsItsFloatsWithinOneStep) {
  // At 24000 Hz the 120 frames become 240 at the output, so at both rates the whole buffer fits
  // into the one period compared.
  constexpr std::size_t frames = 120;
  for (const AudioFormat& format : {stereo, AudioFormat{24000, 2}}) {
    auto floats = std::make_shared<PCMBuffer>(format, frames);
    floats->setFrameLength(frames);
    for (std::size_t c = 0; c < format.channelCount; ++c)
      for (std::size_t i = 0; i < frames; ++i)
        floats->channel(c)[i] = static_cast<float>(std::sin(0.07 * static_cast<double>((i + 1) * (c + 1))));
    floats->channel(0)[10] = 1.0F;
    floats->channel(1)[11] = -1.0F;
    const auto sixteen = std::make_shared<const PCMBuffer>(PCM16::quantized(*floats));
    // Each run uses a new player and stops it afterwards, so the first run's sound cannot mix into
    // the second.
    const auto play = [&](std::shared_ptr<const PCMBuffer> buffer) {
      PlayerNode& node = player(format);
      node.scheduleBuffer(std::move(buffer));
      node.play();
      PCMBuffer output = cycle();
      node.stop();
      return output;
    };
    const PCMBuffer fromFloats = play(floats);
    const PCMBuffer fromSixteen = play(sixteen);
    for (std::size_t c = 0; c < stereo.channelCount; ++c) {
      // Guards the comparison below, which two silent outputs would also pass.
      EXPECT_EQ(fromFloats.channel(c)[0], floats->channel(c)[0]) << format.sampleRate;
      for (std::size_t i = 0; i < period; ++i)
        ASSERT_NEAR(fromSixteen.channel(c)[i], fromFloats.channel(c)[i], PCM16::scale)
            << format.sampleRate << " Hz, channel " << c << ", frame " << i;
    }
  }
}

TEST_F(AudioGraphTest, ADetachedPlayerFallsSilentAndItsBuffersComplete) {
  PlayerNode& node = player();
  node.scheduleBuffer(constant(stereo, 10'000, 1), {}, record("dropped"));
  node.play();
  cycle();
  // Just 256 of the 10,000 frames were played, so the completion logged below comes from detaching
  // and not from reaching the buffer's end.
  graph.detach(node);
  EXPECT_FALSE(firstSound(cycle()));
  clock.advance(0.01);
  EXPECT_EQ(log, (std::vector<std::string>{"dropped"}));
}

TEST_F(AudioGraphTest, TheInputTapDeliversCopiesWithTheHostTimeOfTheirFirstFrame) {
  std::vector<std::pair<PCMBuffer, std::uint64_t>> tapped;
  graph.installInputTap(
      1024, [&](PCMBuffer buffer, std::uint64_t hostTime) { tapped.emplace_back(std::move(buffer), hostTime); });
  device.feedInput(*ramp(stereo, 2500));
  // Twelve periods of 256 are 3072 frames, exactly three tapped buffers of 1024. Input frame f
  // holds f + 1, so frame 5 of the three buffers reads 6, 1030 and 2054.
  cycles(12);
  ASSERT_EQ(tapped.size(), 3U);
  for (std::size_t n = 0; n < 3; ++n) {
    EXPECT_EQ(tapped[n].second, device.hostTime(static_cast<std::int64_t>(n * 1024)));
    EXPECT_EQ(tapped[n].first.frameLength(), 1024U);
    EXPECT_EQ(tapped[n].first.channel(1)[5], n * 1024 + 6 <= 2500 ? static_cast<float>(n * 1024 + 6) : 0);
  }
  // The fed input ends 452 frames into the third buffer: index 451 holds the last value, 2500, and
  // from 452 on the tap delivers silence.
  EXPECT_EQ(tapped[2].first.channel(0)[2500 - 2048 - 1], 2500);
  EXPECT_EQ(tapped[2].first.channel(0)[2500 - 2048], 0);
  graph.removeInputTap();
  // Eight more periods would fill two further buffers if the tap were still in place.
  cycles(8);
  EXPECT_EQ(tapped.size(), 3U);
}

// A server that ran cycles without us leaves silence in the tapped input, so that what came after stays on its
// frames (a stem's later attacks would otherwise come early).
TEST_F(AudioGraphTest, CyclesTheServerRanWithoutUsAreSilenceInTheTappedInput) {
  std::vector<float> tapped;
  graph.installInputTap(period, [&](PCMBuffer buffer, std::uint64_t) {
    const auto channel = buffer.channel(0);
    tapped.insert(tapped.end(), channel.begin(), channel.end());
  });
  device.feedInput(*constant(stereo, 3 * period, 1));
  cycle();
  device.miss(period);
  cycles(2);
  clock.advance(0.01);
  // One period rendered, one missed and two rendered make four periods on the tap. A single missed
  // period counts here, whereas a player does not skip it, because the recording must stay aligned
  // with the device's frames.
  ASSERT_EQ(tapped.size(), 4 * period);
  EXPECT_EQ(tapped[period - 1], 1);
  EXPECT_EQ(tapped[period], 0) << "the cycle missed";
  EXPECT_EQ(tapped[2 * period - 1], 0);
  EXPECT_EQ(tapped[2 * period], 1) << "the next cycle on its own frames";
}

TEST_F(AudioGraphTest, NotificationsComeOnTheExecutorFromTheMomentAHandlerIsSet) {
  std::vector<AudioNotification> notifications;
  // Changed before a handler exists, so it is not reported later either. Of the five calls after
  // the handler is set, four are heard: setting the route that is already in place adds nothing.
  device.changeRoute({{"Headphones"}, {}});
  graph.setNotificationHandler([&](AudioNotification notification) { notifications.push_back(notification); });
  device.changeRoute({{"Headphones"}, {}});
  device.changeRoute({{"USB Audio", "Headphones"}, {"USB Audio"}});
  device.beginInterruption();
  // The running state changes at once, ahead of its notification, which is still waiting on the
  // executor.
  EXPECT_FALSE(graph.isRunning());
  device.endInterruption();
  device.resetMediaServices();
  EXPECT_TRUE(notifications.empty());
  // Advancing by 0 runs what is already due without moving the time.
  clock.advance(0);
  EXPECT_EQ(notifications,
            (std::vector<AudioNotification>{AudioNotification::connectionsChanged, AudioNotification::interruptionBegan,
                                            AudioNotification::interruptionEnded, AudioNotification::reset}));
  EXPECT_EQ(graph.route().description(), "USB Audio, Headphones");
  EXPECT_EQ(graph.route().inputs, (std::vector<std::string>{"USB Audio"}));
}

// A recorder or a meter joined to our output, or a patchbay's connection taken away, ends nothing: only losing a
// playback device we play on, or the keyboard's audio, is a route change.
TEST_F(AudioGraphTest, OnlyLosingWhatWePlayOnIsARouteChange) {
  // The parts are the outputs, the inputs, the playback devices we play on and the keyboard's
  // audio, empty if there is none. The recorder is listed among the outputs but not among the
  // playback devices, and that difference decides the cases below.
  const AudioRoute speakers{{"Speakers:FL", "Speakers:FR"}, {}, {"Speakers:FL", "Speakers:FR"}, {}};
  const AudioRoute withRecorder{
      {"Speakers:FL", "Speakers:FR", "recorder:in_1"}, {}, {"Speakers:FL", "Speakers:FR"}, {}};
  const AudioRoute headphones{{"Phones:L", "Phones:R"}, {}, {"Phones:L", "Phones:R"}, {}};
  const AudioRoute recorderOnly{{"recorder:in_1"}, {}, {}, {}};
  const AudioRoute keyboard{speakers.outputs, {"USB:monitor_FL", "USB:monitor_FR"}, speakers.playbackDevices,
                            "USB Keyboard Audio"};
  const AudioRoute keyboardAndSynth{speakers.outputs, {"USB:monitor_FL", "USB:monitor_FR", "synth:out"},
                                    speakers.playbackDevices, "USB Keyboard Audio"};
  const AudioRoute keyboardGone{speakers.outputs, {"synth:out"}, speakers.playbackDevices, {}};
  struct Case {
    const char* what;
    AudioRoute before;
    AudioRoute after;
    AudioNotification heard;
  };
  const std::vector<Case> cases{
      {"a recorder joins our output", speakers, withRecorder, AudioNotification::connectionsChanged},
      {"the recorder leaves", withRecorder, speakers, AudioNotification::connectionsChanged},
      {"the speakers go, the recorder stays", withRecorder, recorderOnly, AudioNotification::routeChange},
      {"another device in place of ours", speakers, headphones, AudioNotification::routeChange},
      {"a device where there was none", recorderOnly, speakers, AudioNotification::connectionsChanged},
      {"the keyboard's audio found", speakers, keyboard, AudioNotification::connectionsChanged},
      {"a synth joins our input beside it", keyboard, keyboardAndSynth, AudioNotification::connectionsChanged},
      {"the keyboard's audio goes", keyboardAndSynth, keyboardGone, AudioNotification::routeChange},
  };
  for (const Case& c : cases) {
    // Sets up the starting route and lets its own notification pass before the handler is
    // installed, so `heard` holds the result of the second change alone.
    device.changeRoute(c.before);
    clock.advance(0);
    std::vector<AudioNotification> heard;
    graph.setNotificationHandler([&](AudioNotification notification) { heard.push_back(notification); });
    device.changeRoute(c.after);
    clock.advance(0);
    // The handler refers to `heard`, which ends with this round of the loop, so it must be gone
    // before the next route change.
    graph.setNotificationHandler({});
    EXPECT_EQ(heard, std::vector<AudioNotification>{c.heard}) << c.what;
  }
}

TEST_F(AudioGraphTest, AnInterruptedDeviceRendersNothing) {
  PlayerNode& node = player();
  node.scheduleBuffer(ramp(stereo, 1000));
  node.play();
  device.beginInterruption();
  EXPECT_FALSE(firstSound(cycle()));
  device.endInterruption();
  // The first sample is 1, not 257: the interrupted cycle used up nothing of the buffer.
  EXPECT_EQ(cycle().channel(0)[0], 1);
}

TEST_F(AudioGraphTest, FarMoreBuffersThanTheQueuesHoldAllPlayInOrder) {
  constexpr std::size_t count = 6000;
  PlayerNode& node = player(mono);
  int completed = 0;
  node.play();
  // No cycle runs during this loop, so the graph has to hold all 6000 buffers at the same time.
  for (std::size_t i = 0; i < count; ++i)
    node.scheduleBuffer(constant(mono, 1, static_cast<float>(i + 1)), {}, [&] { ++completed; });
  // 6000 / 256 rounds down to 23; two more give 25 periods, or 6400 frames, enough for every
  // one-frame buffer.
  const std::size_t cyclesNeeded = count / period + 2;
  const PCMBuffer output = cycles(cyclesNeeded);
  clock.advance(0.01);
  EXPECT_EQ(completed, static_cast<int>(count));
  // Counts a sample only if it is the next value expected, so a lost or swapped buffer stalls the
  // count: without value 5 it would stay at 4. Silent frames are passed over, so this checks the
  // order and not the spacing.
  std::size_t inOrder = 0;
  for (std::size_t i = 0; i < output.frameLength(); ++i)
    if (output.channel(0)[i] != 0) inOrder += output.channel(0)[i] == static_cast<float>(inOrder + 1) ? 1U : 0U;
  EXPECT_EQ(inOrder, count);
}

// A graph with nothing on its way back keeps no timer on its executor (the app's main thread would wake 200 times a
// second); a buffer, a detached player or the tap starts it, and it stops once all of them are back.
TEST_F(AudioGraphTest, TheHousekeepingTimerRunsOnlyWhileSomethingIsToComeBack) {
  PlayerNode& node = player();
  node.play();
  node.setVolume(0.5F);
  cycles(4);
  clock.advance(1);
  EXPECT_EQ(clock.pendingCount(), 0U) << "players that play nothing";

  // 300 frames need two periods, so the timer has to outlast the first one. It starts with the
  // scheduling itself, before anything is rendered.
  node.scheduleBuffer(ramp(stereo, 300), {}, record("played"));
  EXPECT_EQ(clock.pendingCount(), 1U);
  cycles(2);
  clock.advance(0.01);
  EXPECT_EQ(log, (std::vector<std::string>{"played"}));
  EXPECT_EQ(clock.pendingCount(), 0U);

  PlayerNode& other = player();
  graph.detach(other);
  EXPECT_EQ(clock.pendingCount(), 1U);
  // The audio side has to render once after the detach before the player can come back; the same
  // holds for the removed tap below.
  cycle();
  clock.advance(0.01);
  EXPECT_EQ(clock.pendingCount(), 0U) << "the detached player was handed back";

  std::size_t tapped = 0;
  graph.installInputTap(256, [&](PCMBuffer, std::uint64_t) { ++tapped; });
  cycles(3);
  clock.advance(0.01);
  EXPECT_EQ(tapped, 3U);
  // Unlike a buffer, an installed tap keeps the timer going even when everything recorded so far
  // has been delivered.
  EXPECT_EQ(clock.pendingCount(), 1U) << "the tap records";
  graph.removeInputTap();
  cycle();
  clock.advance(0.01);
  EXPECT_EQ(clock.pendingCount(), 0U);
}

TEST_F(AudioGraphTest, ABufferInAnotherFormatIsRefused) {
  PlayerNode& node = player();
  // A buffer must match its player's format exactly. Mono is widened and rates are converted on
  // the way from a player to the output, not between a buffer and its player. A sample rate of 0
  // is refused when the player is attached.
  EXPECT_THROW(node.scheduleBuffer(ramp(mono, 10)), std::invalid_argument);
  EXPECT_THROW(graph.attachPlayer({0, 2}, graph.mainMixer()), std::invalid_argument);
}

} // namespace zemtrio
