#include "playback/ProgressionAudioTransport.h"

#include "platform/TestSignals.h"
#include "sampler/SoundTestSupport.h"

#include "platform/runtime/HostClock.h"
#include "platform/runtime/ManualExecutor.h"
#include "platform/sim/SimulatedAudioDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

using Channels = std::vector<std::vector<float>>;

constexpr AudioFormat stereo{48'000, 2};
constexpr double periodSeconds = 0.005; // a device period in step with the clock
constexpr double tickSeconds = 0.025;   // the transport's refill timer
// At 48 kHz: a 100 ms block, and the 50 ms from a start to its sound.
constexpr std::size_t blockFrames = 4800;
constexpr std::size_t delayFrames = 2400;
const std::string ukuleleNotLoaded = "Ukulele samples are not loaded yet. Try Play again.";
const std::string couldNotPrepare = "Could not prepare piano playback.";
const std::string couldNotKeepUp = "Playback could not keep up. Tap Play to restart.";

// Noise recordings at CD rate, so that every note is resampled to the output's rate.
const PianoBank& pianoBank() {
  static const PianoBank bank = [] {
    PianoBank piano;
    for (int midi = 36; midi <= 84; midi += 12)
      piano.buffers.emplace(midi, std::make_shared<const PCMBuffer>(TestSignals::noise({44'100, 2}, 88'200)));
    return piano;
  }();
  return bank;
}

SampleBank ukuleleBank() {
  using SoundTestSupport::noiseSample;
  return SoundTestSupport::bank({{60, noiseSample(60'000, 48'000, 1, 5)},
                                 {67, noiseSample(60'000, 48'000, 1, 6)},
                                 {74, noiseSample(60'000, 48'000, 1, 7)}},
                                NoteEnvelope::ukulele(), SampleBank::ukuleleGain);
}

ProgressionPlaybackSnapshot progression(const std::vector<std::string>& chords, double bpm = 120) {
  ProgressionPlaybackSnapshot snapshot;
  for (const std::string& name : chords) {
    ProgressionStep step;
    step.name = name;
    snapshot.steps.push_back(step);
  }
  snapshot.bpm = bpm;
  snapshot.melody = true;
  snapshot.seed = 7;
  return snapshot;
}

const ProgressionPlaybackSnapshot song = progression({"C", "F", "G", "Am"}, 150);

SampleBank bankFor(Instrument instrument) {
  return instrument == Instrument::ukulele ? ukuleleBank() : SampleBank::piano(pianoBank());
}

// What a renderer plays for everything scheduled on it, rendered straight in blocks of `block` frames.
Channels renderInBlocks(ProgressionPCMRenderer& renderer, std::size_t frames, std::size_t block) {
  Channels output(renderer.channels());
  while (output[0].size() < frames) {
    const Channels part = renderer.render(block);
    for (std::size_t c = 0; c < output.size(); ++c) output[c].insert(output[c].end(), part[c].begin(), part[c].end());
  }
  for (auto& channel : output) channel.resize(frames);
  return output;
}

// The renderer's own output for a snapshot, or for `first` that becomes `then` after its opening bar.
Channels reference(const ProgressionPlaybackSnapshot& first, const SampleBank& bank,
                   const AudioFormat& format, std::size_t frames, std::size_t block,
                   const std::optional<ProgressionPlaybackSnapshot>& then = std::nullopt) {
  ProgressionPCMRenderer renderer(format.sampleRate, format.channelCount, bank);
  ProgressionSequence sequence(first);
  if (then) {
    sequence.prepare(0, renderer);
    sequence.replaceSnapshot(*then);
  }
  sequence.prepare(static_cast<double>(frames) / format.sampleRate + 1, renderer);
  return renderInBlocks(renderer, frames, block);
}

// The moments a run reports: the position heard at each played frame, kept only when it differs from the last.
std::vector<ProgressionPosition> expectedPositions(const ProgressionPlaybackSnapshot& snapshot,
                                                   const std::vector<std::int64_t>& playedFrames) {
  ProgressionPCMRenderer renderer(stereo.sampleRate, stereo.channelCount, bankFor(snapshot.instrument));
  ProgressionSequence sequence(snapshot);
  std::vector<ProgressionPosition> positions;
  for (const std::int64_t played : playedFrames) {
    const double seconds = static_cast<double>(played) / stereo.sampleRate;
    sequence.prepare(seconds + 1, renderer);
    ProgressionPosition position{sequence.barIndex(seconds), renderer.sounding(played),
                                 renderer.soundingMelody(played)};
    if (positions.empty() || positions.back() != position) positions.push_back(position);
  }
  return positions;
}

// The first frame at which the heard channels differ from the expected ones; none when they are equal sample for
// sample. Runs of different shapes differ at frame 0.
std::optional<std::size_t> firstDifference(const Channels& heard, const Channels& expected) {
  if (heard.size() != expected.size()) return 0;
  for (std::size_t c = 0; c < expected.size(); ++c) {
    if (heard[c].size() != expected[c].size()) return 0;
    const auto difference = std::ranges::mismatch(heard[c], expected[c]).in1;
    if (difference != heard[c].end()) return static_cast<std::size_t>(difference - heard[c].begin());
  }
  return std::nullopt;
}

bool silent(const Channels& channels) {
  return std::ranges::all_of(channels, [](const auto& channel) {
    return std::ranges::all_of(channel, [](float sample) { return sample == 0; });
  });
}

// The transport's queue. With late timers, a cancelled timer goes on firing, as the events of a timer that were
// already on their way when it was cancelled would.
class TestQueue final : public Executor {
public:
  TestQueue(VirtualClock& clock, bool lateTimers) : inner_(clock), lateTimers_(lateTimers) {}

  void post(Task task) override { inner_.post(std::move(task)); }
  TaskHandle postAfter(double seconds, Task task) override { return inner_.postAfter(seconds, std::move(task)); }
  TaskHandle postRepeating(const TimerSchedule& schedule, Task task) override {
    TaskHandle handle = inner_.postRepeating(schedule, std::move(task));
    return lateTimers_ ? TaskHandle::make() : handle;
  }

private:
  ManualExecutor inner_;
  bool lateTimers_;
};

// A transport on a simulated device, with everything it played and reported. Operations run on the queue at once;
// play() renders in step with the clock, pull() with time standing still (so the queue falls behind).
struct Rig {
  explicit Rig(const AudioFormat& output = stereo, bool lateTimers = false)
      : format(output), queue(clock, lateTimers), device(clock, events, output, AudioRoute{{"Speakers"}, {}}),
        player(device.graph().attachPlayer(output, device.graph().mainMixer())),
        transport(ProgressionAudioTransport::make(player, pianoBank(), queue, clock)), heard(output.channelCount) {}

  void start(const ProgressionPlaybackSnapshot& snapshot) {
    transport->start(
        snapshot, [this](const ProgressionPosition& position) { positions.push_back(position); },
        [this](const std::string& message) { failures.push_back(message); });
    clock.advance(0);
    startedAt = clock.nowHostTime();
  }
  void update(const ProgressionPlaybackSnapshot& snapshot) {
    transport->update(snapshot);
    clock.advance(0);
  }
  void stop(bool fade) {
    transport->stop(fade);
    clock.advance(0);
  }

  void play(double seconds) {
    const auto frames = static_cast<std::size_t>(format.sampleRate * periodSeconds);
    for (long period = std::lround(seconds / periodSeconds); period > 0; --period) {
      pull(frames);
      clock.advance(periodSeconds);
    }
  }
  void pull(std::size_t frames) {
    const PCMBuffer output = device.pull(frames);
    for (std::size_t c = 0; c < heard.size(); ++c)
      heard[c].insert(heard[c].end(), output.channel(c).begin(), output.channel(c).end());
  }

  // The device frame at which the last start's sound begins: 50 ms after it ran.
  std::size_t playFrame() const {
    const std::uint64_t playAt = startedAt + HostClock::durationTicks(0.05) - HostClock::durationTicks(origin);
    return static_cast<std::size_t>(std::llround(HostClock::seconds(playAt) * format.sampleRate));
  }
  Channels heardBetween(std::size_t first, std::size_t end) const {
    Channels part;
    for (const auto& channel : heard)
      part.emplace_back(channel.begin() + static_cast<std::ptrdiff_t>(first),
                        channel.begin() + static_cast<std::ptrdiff_t>(end));
    return part;
  }
  std::size_t heardFrames() const { return heard[0].size(); }
  // Everything heard from the last start's sound on, and what the renderer makes of `snapshot` for that long.
  std::pair<Channels, Channels> sinceStart(const ProgressionPlaybackSnapshot& snapshot,
                                           const std::optional<ProgressionPlaybackSnapshot>& then = std::nullopt) {
    const std::size_t frames = heardFrames() - playFrame();
    return {heardBetween(playFrame(), heardFrames()),
            reference(snapshot, bankFor(snapshot.instrument), format, frames, blockFrames, then)};
  }

  static constexpr double origin = 100;
  AudioFormat format;
  VirtualClock clock{origin};
  ManualExecutor events{clock};
  TestQueue queue;
  SimulatedAudioDevice device;
  PlayerNode& player;
  std::shared_ptr<ProgressionAudioTransport> transport;
  std::uint64_t startedAt = 0;
  Channels heard; // every frame pulled from the device, per channel
  std::vector<ProgressionPosition> positions;
  std::vector<std::string> failures;
};

// The frames played at the ticks of a run started in step with the device: tick k reads the cycle rendered one
// period before it, and the player's frame 0 is 50 ms after the start.
std::vector<std::int64_t> playedAtTicks(int ticks) {
  const auto tickFrames = static_cast<std::int64_t>(stereo.sampleRate * tickSeconds);
  const auto periodFrames = static_cast<std::int64_t>(stereo.sampleRate * periodSeconds);
  std::vector<std::int64_t> frames;
  for (std::int64_t k = 1; k <= ticks; ++k)
    frames.push_back(std::max<std::int64_t>(0, k * tickFrames - periodFrames - static_cast<std::int64_t>(delayFrames)));
  return frames;
}

} // namespace

// A command that plays one bar: that bar and its release, as the renderer makes them, then silence.
TEST(ProgressionAudioTransport, ARunOfASetLengthEndsInSilenceAfterItsLastBar) {
  Rig rig;
  rig.transport->start(
      song, [&](const ProgressionPosition& position) { rig.positions.push_back(position); },
      [&](const std::string& message) { rig.failures.push_back(message); }, 1);
  rig.clock.advance(0);
  rig.startedAt = rig.clock.nowHostTime();
  rig.play(3);
  ProgressionPCMRenderer renderer(stereo.sampleRate, stereo.channelCount, bankFor(Instrument::piano));
  ProgressionSequence sequence(song);
  BarLimit{1}.prepare(sequence, 10, renderer);
  const std::size_t frames = rig.heardFrames() - rig.playFrame();
  EXPECT_EQ(firstDifference(rig.heardBetween(rig.playFrame(), rig.heardFrames()),
                            renderInBlocks(renderer, frames, blockFrames)),
            std::nullopt);
  const std::size_t bar = rig.playFrame() + 76'800; // 1.6 s
  const std::size_t released = bar + 24'000;         // and the 0.5 s release
  EXPECT_FALSE(silent(rig.heardBetween(bar - 4'800, bar)));
  EXPECT_TRUE(silent(rig.heardBetween(released, rig.heardFrames())));
  EXPECT_TRUE(rig.failures.empty());
}

// With the queue held still after the start, exactly the first refill is heard: whole 100 ms blocks up to half a
// second, after 50 ms of silence, then nothing.
TEST(ProgressionAudioTransport, AStartQueuesHalfASecondOfTenthSecondBlocksAndPlaysFiftyMillisecondsLater) {
  const struct {
    AudioFormat format;
    std::size_t block;
    std::size_t queued;
    std::size_t delay;
  } cases[] = {
      {{48'000, 2}, 4800, 24'000, 2400},
      {{44'100, 1}, 4410, 22'050, 2205},
      {{11'025, 2}, 1103, 5515, 551}, // 1102.5 rounds up; five blocks pass 5512
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format.sampleRate);
    Rig rig(c.format);
    rig.start(song);
    EXPECT_TRUE(rig.player.isPlaying());
    EXPECT_TRUE(rig.transport->isRunning());
    rig.pull(c.delay + c.queued + c.block);
    EXPECT_TRUE(silent(rig.heardBetween(0, c.delay)));
    const Channels expected = reference(song, bankFor(Instrument::piano), c.format, c.queued, c.block);
    EXPECT_EQ(firstDifference(rig.heardBetween(c.delay, c.delay + c.queued), expected), std::nullopt);
    EXPECT_TRUE(silent(rig.heardBetween(c.delay + c.queued, rig.heardFrames())));
    EXPECT_TRUE(rig.failures.empty());
  }
}

// Refilled on its timer, the player plays the renderer's blocks untouched, through bars, loops and melody.
TEST(ProgressionAudioTransport, WhatIsHeardIsTheRenderersOutputSampleForSample) {
  for (const Instrument instrument : allInstruments) {
    SCOPED_TRACE(toString(instrument));
    Rig rig;
    rig.transport->setUkuleleSamples(ukuleleBank());
    ProgressionPlaybackSnapshot snapshot = song;
    snapshot.instrument = instrument;
    rig.start(snapshot);
    rig.play(7);
    EXPECT_TRUE(silent(rig.heardBetween(0, rig.playFrame())));
    const auto [heard, expected] = rig.sinceStart(snapshot);
    EXPECT_EQ(firstDifference(heard, expected), std::nullopt);
    EXPECT_FALSE(silent(heard));
    EXPECT_TRUE(rig.failures.empty());
  }
}

TEST(ProgressionAudioTransport, AnUpdatePlaysTheNewSnapshotFromTheNextBar) {
  Rig rig;
  const ProgressionPlaybackSnapshot faster = progression({"Dm", "G7", "Em"}, 200);
  rig.start(song);
  rig.play(0.5);
  rig.update(faster);
  rig.play(5);
  const auto [heard, expected] = rig.sinceStart(song, faster);
  EXPECT_EQ(firstDifference(heard, expected), std::nullopt);
}

TEST(ProgressionAudioTransport, AnUpdateWhileStoppedDoesNothing) {
  for (const bool startedBefore : {false, true}) {
    SCOPED_TRACE(startedBefore);
    Rig rig;
    if (startedBefore) {
      rig.start(song);
      rig.play(0.3);
      rig.stop(false);
    }
    const std::size_t quietFrom = rig.heardFrames();
    const std::size_t reported = rig.positions.size();
    rig.update(progression({"E", "A"}));
    EXPECT_FALSE(rig.transport->isRunning());
    rig.play(1);
    EXPECT_TRUE(silent(rig.heardBetween(quietFrom, rig.heardFrames())));
    EXPECT_EQ(rig.positions.size(), reported);
    // Nor is the snapshot kept for later: the next start plays its own.
    rig.start(song);
    rig.play(2);
    const auto [heard, expected] = rig.sinceStart(song);
    EXPECT_EQ(firstDifference(heard, expected), std::nullopt);
    EXPECT_TRUE(rig.failures.empty());
  }
}

TEST(ProgressionAudioTransport, PositionsAreReportedWhenTheBarTheSoundingOrTheMelodyNotesChange) {
  Rig rig;
  rig.start(song);
  const int ticks = 240; // 6 s: bars of 1.6 s, once round the progression and on
  rig.play(ticks * tickSeconds);
  const std::vector<ProgressionPosition> expected = expectedPositions(song, playedAtTicks(ticks));
  EXPECT_EQ(rig.positions, expected);
  // The run exercises the rule: positions last over several ticks, the bars go round, and the melody moves
  // within a bar.
  EXPECT_LT(expected.size(), static_cast<std::size_t>(ticks) / 2);
  EXPECT_TRUE(std::ranges::any_of(expected, [](const auto& position) { return position.barIndex == 3; }));
  EXPECT_NE(std::ranges::adjacent_find(expected,
                                       [](const ProgressionPosition& before, const ProgressionPosition& after) {
                                         return before.barIndex == after.barIndex && before.melody != after.melody;
                                       }),
            expected.end());
}

// The server stops for two seconds and comes back where the clock is (PipeWire's driver catches up): everything
// queued was passed over, not left unplayed by us, so the music goes on from where the player is now.
TEST(ProgressionAudioTransport, AStallOfTheServerIsRiddenOutFromWhereThePlayerIs) {
  Rig rig;
  rig.start(song);
  rig.play(1);
  rig.clock.advance(2);
  rig.device.miss(static_cast<std::size_t>(2 * stereo.sampleRate));
  const std::size_t resumed = rig.heardFrames();
  rig.play(1);
  EXPECT_TRUE(rig.failures.empty());
  EXPECT_TRUE(rig.transport->isRunning());
  ASSERT_FALSE(rig.positions.empty());
  EXPECT_EQ(rig.positions.back().barIndex, 2) << "four seconds in, bars of 1.6 s";
  const Channels after = rig.heardBetween(resumed + rig.heardFrames() / 8, rig.heardFrames());
  const float loudest = *std::ranges::max_element(after[0], {}, [](float sample) { return std::fabs(sample); });
  EXPECT_GT(std::fabs(loudest), 0.01F) << "the music sounds again";
}

// The queue is held still while the device plays on, then one tick reads the frame of the last period: it tops the
// queue up to half a second past that frame in whole blocks, or ends the run when everything queued has played.
TEST(ProgressionAudioTransport, ATickRefillsHalfASecondPastThePlayedFrameOrStopsWhenNothingIsLeft) {
  const struct {
    std::size_t played; // of the 24 000 frames queued at the start
    std::size_t queued; // in all after the tick; 0 = the run failed
  } cases[] = {{0, 24'000}, {1, 28'800}, {4800, 28'800}, {4801, 33'600}, {23'999, 48'000}, {24'000, 0}, {40'000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.played);
    Rig rig;
    rig.start(song);
    rig.pull(delayFrames + c.played);
    rig.pull(1);
    rig.clock.advance(tickSeconds);
    const bool fails = c.queued == 0;
    EXPECT_EQ(rig.failures, fails ? std::vector<std::string>{couldNotKeepUp} : std::vector<std::string>{});
    EXPECT_EQ(rig.transport->isRunning(), !fails);
    EXPECT_EQ(rig.player.isPlaying(), !fails);
    if (fails) {
      const std::size_t reported = rig.positions.size();
      rig.play(1);
      EXPECT_TRUE(silent(rig.heardBetween(rig.heardFrames() - 24'000, rig.heardFrames())));
      EXPECT_EQ(rig.positions.size(), reported);
      EXPECT_EQ(rig.failures.size(), 1U);
      continue;
    }
    rig.pull(c.queued + blockFrames - c.played - 1);
    const Channels expected = reference(song, bankFor(Instrument::piano), stereo, c.queued, blockFrames);
    EXPECT_EQ(firstDifference(rig.heardBetween(delayFrames, delayFrames + c.queued), expected), std::nullopt);
    EXPECT_TRUE(silent(rig.heardBetween(delayFrames + c.queued, rig.heardFrames())));
  }
}

TEST(ProgressionAudioTransport, StartingTheUkuleleBeforeItsSamplesFailsAndStaysIdle) {
  Rig rig;
  ProgressionPlaybackSnapshot ukulele = song;
  ukulele.instrument = Instrument::ukulele;
  rig.start(ukulele);
  EXPECT_EQ(rig.failures, std::vector<std::string>{ukuleleNotLoaded});
  EXPECT_FALSE(rig.transport->isRunning());
  EXPECT_FALSE(rig.player.isPlaying());
  rig.play(1);
  EXPECT_TRUE(silent(rig.heard));
  EXPECT_TRUE(rig.positions.empty());
  EXPECT_EQ(rig.failures.size(), 1U);
}

// A format whose 100 ms block is larger than any buffer can hold.
TEST(ProgressionAudioTransport, ABlockThatCannotBeMadeFailsTheStartForEitherInstrument) {
  for (const Instrument instrument : allInstruments) {
    SCOPED_TRACE(toString(instrument));
    Rig rig({1e17, 512});
    rig.transport->setUkuleleSamples(ukuleleBank());
    ProgressionPlaybackSnapshot silence = song;
    silence.accompaniment = false;
    silence.melody = false;
    silence.instrument = instrument;
    rig.start(silence);
    EXPECT_EQ(rig.failures, std::vector<std::string>{couldNotPrepare});
    EXPECT_FALSE(rig.transport->isRunning());
    EXPECT_FALSE(rig.player.isPlaying());
  }
}

struct ProgressionAudioTransportFade : testing::Test {
  Rig rig;

  void SetUp() override {
    rig.start(song);
    rig.play(0.5);
  }
};

TEST_F(ProgressionAudioTransportFade, AStopWithFadeLowersTheVolumeByQuartersEvery5msThenStops) {
  const std::size_t reported = rig.positions.size();
  rig.stop(true);
  EXPECT_FALSE(rig.transport->isRunning());
  const struct {
    float volume;
    bool playing;
  } steps[] = {{0.75F, true}, {0.5F, true}, {0.25F, true}, {0, false}};
  float volume = 1;
  for (const auto& step : steps) {
    rig.clock.advance(0.004);
    EXPECT_EQ(rig.player.volume(), volume); // not before its time
    EXPECT_TRUE(rig.player.isPlaying());
    rig.clock.advance(0.001);
    volume = step.volume;
    EXPECT_EQ(rig.player.volume(), volume);
    EXPECT_EQ(rig.player.isPlaying(), step.playing);
  }
  rig.play(0.5);
  EXPECT_TRUE(silent(rig.heardBetween(rig.heardFrames() - 12'000, rig.heardFrames())));
  EXPECT_EQ(rig.positions.size(), reported);
  EXPECT_TRUE(rig.failures.empty());
}

TEST_F(ProgressionAudioTransportFade, AStopWithoutFadeOrOfAStoppedPlayerStopsAtOnce) {
  rig.stop(false);
  EXPECT_FALSE(rig.player.isPlaying());
  rig.stop(true);
  rig.clock.advance(0.03);
  EXPECT_EQ(rig.player.volume(), 1.0F);
  EXPECT_FALSE(rig.player.isPlaying());
}

// A new start cancels what is left of a fade, or undoes a finished one, and plays from bar 0 at full volume.
TEST_F(ProgressionAudioTransportFade, AStartDuringOrAfterAFadePlaysAtFullVolume) {
  for (const double fadedFor : {0.01, 0.025}) {
    SCOPED_TRACE(fadedFor);
    rig.stop(true);
    rig.clock.advance(fadedFor);
    rig.start(song);
    EXPECT_EQ(rig.player.volume(), 1.0F);
    rig.play(0.05);
    EXPECT_EQ(rig.player.volume(), 1.0F);
    EXPECT_TRUE(rig.player.isPlaying());
    rig.play(2);
    const auto [heard, expected] = rig.sinceStart(song);
    EXPECT_EQ(firstDifference(heard, expected), std::nullopt);
  }
  EXPECT_TRUE(rig.failures.empty());
}

// Starting again while playing begins a fresh run from bar 0. Until the player has taken the restart in, it
// still reports the previous run's time, which must not pass for this run's.
TEST(ProgressionAudioTransport, ARestartPlaysFromTheFirstBarEvenBeforeThePlayerHasTakenItIn) {
  Rig rig;
  rig.start(song);
  rig.play(3);
  rig.start(song);
  rig.clock.advance(2 * tickSeconds); // no period rendered meanwhile
  EXPECT_TRUE(rig.failures.empty());
  rig.play(3);
  const auto [heard, expected] = rig.sinceStart(song);
  EXPECT_EQ(firstDifference(heard, expected), std::nullopt);
  EXPECT_TRUE(rig.failures.empty());
}

TEST(ProgressionAudioTransport, ARestartReportsItsFirstPositionEvenWhenItEqualsTheLastOne) {
  Rig rig;
  rig.start(song);
  rig.play(2 * tickSeconds); // both ticks read frames before the sound
  ASSERT_EQ(rig.positions.size(), 1U);
  rig.start(song);
  rig.play(2 * tickSeconds);
  ASSERT_EQ(rig.positions.size(), 2U);
  EXPECT_EQ(rig.positions[1], rig.positions[0]);
}

// The handlers may hold on to their owner: a run that ends lets go of them.
TEST(ProgressionAudioTransport, ARunThatEndsReleasesItsHandlers) {
  const struct {
    std::string name;
    std::function<void(Rig&)> end;
  } cases[] = {
      {"stop", [](Rig& rig) { rig.stop(false); }},
      {"stop with fade", [](Rig& rig) { rig.stop(true); }},
      {"failure",
       [](Rig& rig) {
         rig.pull(48'000); // everything queued has played by the last period
         rig.pull(1);
         rig.clock.advance(tickSeconds);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    const auto owner = std::make_shared<std::vector<std::string>>();
    rig.transport->start(
        song, [owner](const ProgressionPosition&) {},
        [owner](const std::string& message) { owner->push_back(message); });
    rig.clock.advance(0);
    ASSERT_GT(owner.use_count(), 1);
    c.end(rig);
    EXPECT_EQ(owner.use_count(), 1);
    EXPECT_EQ(owner->size(), c.name == "failure" ? 1U : 0U);
  }
}

// Timer events of an earlier run can still arrive after a restart or a stop (here the executor never cancels).
TEST(ProgressionAudioTransport, LateTimerEventsOfAnEarlierRunDoNothing) {
  Rig rig(stereo, true);
  rig.start(song);
  rig.play(0.31); // the next run's ticks fall between this one's
  rig.start(song);
  const std::size_t before = rig.positions.size();
  const int ticks = 120;
  rig.play(ticks * tickSeconds);
  const std::vector<ProgressionPosition> reported(rig.positions.begin() + static_cast<std::ptrdiff_t>(before),
                                                  rig.positions.end());
  EXPECT_EQ(reported, expectedPositions(song, playedAtTicks(ticks)));
  const auto [heard, expected] = rig.sinceStart(song);
  EXPECT_EQ(firstDifference(heard, expected), std::nullopt);

  rig.stop(false);
  const std::size_t stoppedAt = rig.heardFrames();
  const std::size_t afterStop = rig.positions.size();
  rig.play(1);
  EXPECT_EQ(rig.positions.size(), afterStop);
  EXPECT_TRUE(silent(rig.heardBetween(stoppedAt, rig.heardFrames())));
  EXPECT_TRUE(rig.failures.empty());
}

} // namespace zemtrio
