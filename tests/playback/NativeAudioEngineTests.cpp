/*
 * Drives the engine through loading, playing, losing its output and being rebuilt, all on a
 * simulated device. A test pulls the output and moves the virtual clock itself, so starts,
 * releases and levels can be checked to the frame. The engine is made first and then started; its
 * samples load on real threads, so tests wait for loading to finish before they play, advancing
 * the clock to let the results in. Most sounds are constant levels, so a frame's value tells which
 * notes are sounding and how loudly.
 */
#include "playback/NativeAudioEngine.h"

#include "platform/WaitUntil.h"
#include "platform/host/ReconnectingBackend.h"
#include "platform/runtime/ManualExecutor.h"
#include "platform/sim/PulledBackend.h"
#include "platform/sim/SimulatedAudioDevice.h"
#include "platform/sim/SimulatedBackend.h"
#include "platform/sim/SimulatedMIDIPlatform.h"
#include "sampler/BufferedNoteSample.h"
#include "sampler/SampleResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

constexpr const char* speakers = "system:playback_1, system:playback_2";

// A constant level makes the output easy to predict: overlapping notes simply add up, and any fade
// or gap shows as a changed value.
std::shared_ptr<PCMBuffer> constantBuffer(const AudioFormat& format, std::size_t frames, float value) {
  auto buffer = std::make_shared<PCMBuffer>(format, frames);
  buffer->setFrameLength(frames);
  for (std::size_t c = 0; c < format.channelCount; ++c)
    for (float& sample : buffer->channel(c)) sample = value;
  return buffer;
}

// Holds the engine and the switches that make its samples fail. The sample loaders read these
// members through `this`, so a test can change them after the engine is made, as long as it does
// so before the loading they are meant for.
struct NativeAudioEngineTest : testing::Test {
  VirtualClock clock{100};
  ManualExecutor main{clock};
  ManualExecutor progressionQueue{clock};
  ManualExecutor previewQueue{clock};
  PulledBackend backend{clock, main, AudioRoute{{"system:playback_1", "system:playback_2"}, {}}};

  // Piano notes whose decoding fails, and ukulele recordings that do not load.
  std::set<int> missingNotes;
  bool ukuleleMissing = false;
  // Counts attempts, not successes: it goes up before the loader can throw.
  int ukuleleLoads = 0;
  std::shared_ptr<NativeAudioEngine> engine;
  int interruptions = 0;

  // Each piano note is a second of a level of its own, at the device's format.
  EngineSamples samples() {
    return {PulledBackend::format,
            [this](int midi) -> std::shared_ptr<const PCMBuffer> {
              // Thrown from inside the engine's loading, which has to turn it into a piano that is
              // not ready rather than let it escape.
              if (missingNotes.contains(midi)) throw std::runtime_error("unreadable");
              return constantBuffer(PulledBackend::format, 48'000, noteLevel(midi));
            },
            [this] {
              ++ukuleleLoads;
              if (ukuleleMissing) throw PlatformError(PlatformError::audioFileDomain, -2, "missing");
              SampleBank bank;
              bank.envelope = NoteEnvelope::ukulele();
              bank.gain = SampleBank::ukuleleGain;
              // Only these four notes are recorded, in mono at 44.1 kHz, unlike the stereo output,
              // so a strum depends on the conversion as well.
              for (int midi : {61, 64, 67, 72})
                bank.samples.emplace(midi, BufferedNoteSample::make(constantBuffer({44'100, 1}, 44'100, 0.5F)));
              return bank;
            }};
  }

  // Gives each note a level of its own, 0.060 for note 60 and 0.064 for 64, so a sum shows which
  // notes are in it. The levels are small enough for a chord to add up without reaching full
  // scale.
  static float noteLevel(int midi) { return static_cast<float>(midi) / 1000.0F; }

  void SetUp() override {
    engine = NativeAudioEngine::make(backend, samples(), {main, progressionQueue, previewQueue}, clock);
    engine->setOnInterruption([this] { ++interruptions; });
  }

  // Starts and lets the loader's threads finish.
  void startLoaded() {
    engine->start();
    // Waits for loading to end, not for the engine to be ready, so tests with a missing note can
    // use it too. Tests that need a piano have to check isReady themselves or rely on the sound.
    ASSERT_TRUE(waitUntil([&] {
      clock.advance(0);
      return engine->preparationFinished();
    }));
  }

  std::optional<PlatformError> prepare(Instrument instrument) {
    // Two optionals, one in the other: the outer is empty until the callback has run, the inner is
    // empty when preparation succeeded. One alone could not tell "still waiting" from "no error".
    std::optional<std::optional<PlatformError>> result;
    engine->prepareProgression(instrument, [&](const std::optional<PlatformError>& error) { result = error; });
    EXPECT_TRUE(waitUntil([&] {
      // Moves real steps of virtual time, because preparation looks again at intervals while
      // samples load; advancing by nothing would never bring its next look.
      clock.advance(0.02);
      return result.has_value();
    }));
    // Takes off the outer optional. A wait in vain also gives no error here, but the expectation
    // above has failed by then.
    return result.value_or(std::nullopt);
  }

  // Plays `frames` frames and moves the clock with them.
  PCMBuffer pull(std::size_t frames) {
    PCMBuffer output = backend.device.pull(frames);
    clock.advance(static_cast<double>(frames) / PulledBackend::format.sampleRate);
    return output;
  }

  // The left channel of `frames` frames, played 10 ms at a time as a server would.
  std::vector<float> pullLeft(std::size_t frames) {
    std::vector<float> heard;
    // Plays whole cycles, so the result is rounded up: asking for 500 frames gives 960. The
    // callers ask for multiples of 480.
    while (heard.size() < frames) {
      const PCMBuffer cycle = pull(480);
      heard.insert(heard.end(), cycle.channel(0).begin(), cycle.channel(0).end());
    }
    return heard;
  }

  // One entry for each voice in the pool's order, empty for a free voice. Tests use the position
  // to see which voice a note took.
  std::vector<std::optional<std::uint8_t>> voiceNotes() const {
    std::vector<std::optional<std::uint8_t>> notes;
    for (const PianoVoice& voice : engine->nodes()->pianoVoices->voices()) notes.push_back(voice.midi);
    return notes;
  }
};

} // namespace

TEST_F(NativeAudioEngineTest, StartsOnceLoadsThePianoAndMakesTheTransport) {
  EXPECT_FALSE(engine->isReady());
  EXPECT_EQ(engine->routeDescription(), NativeAudioEngine::noOutputRoute);
  int changes = 0;
  const auto subscription = engine->changed().subscribe([&] { ++changes; });
  startLoaded();
  EXPECT_TRUE(engine->isReady());
  EXPECT_TRUE(engine->progressionTransport());
  EXPECT_EQ(engine->routeDescription(), speakers);
  // A further change would mean listeners are told more often than something changed.
  EXPECT_EQ(changes, 2); // the route, then ready
  const MixerNode* mixer = engine->nodes()->pianoMixer;
  // A second start must leave the nodes as they are. The same mixer pointer shows that the graph
  // was not built again under notes that might be sounding.
  engine->start();
  EXPECT_EQ(engine->nodes()->pianoMixer, mixer);
  EXPECT_EQ(prepare(Instrument::piano), std::nullopt);
}

TEST_F(NativeAudioEngineTest, AStartWithoutARunningOutputFailsAndIsRetriedOnTheSameNodes) {
  // Set before the start, so the engine meets a stopped output on its first attempt.
  backend.audio().setRunning(false);
  engine->start();
  // Finished but not ready: the start gave up without an output, and nothing is left loading that
  // a caller could wait for.
  EXPECT_TRUE(engine->preparationFinished());
  EXPECT_FALSE(engine->isReady());
  const std::optional<PlatformError> error = prepare(Instrument::piano);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 11);
  EXPECT_EQ(error->localizedDescription(),
            "Audio output is unavailable. Try Play again after reconnecting your audio output.");
  // The nodes exist although the start failed. The pointer is kept to show that the retry uses
  // them again.
  const MixerNode* mixer = engine->nodes()->pianoMixer;

  // The output is back: loading begins, and preparation waits for it rather than reporting the old failure.
  backend.audio().setRunning(true);
  std::optional<std::optional<PlatformError>> result;
  engine->prepareProgression(Instrument::piano, [&](const auto& outcome) { result = outcome; });
  // Asking again has started a new attempt. If the engine kept the old result, this would be true
  // and the callback would get code 11 at once.
  EXPECT_FALSE(engine->preparationFinished());
  // The loading threads take their real time; the virtual clock waits for them, then lets the poll run.
  ASSERT_TRUE(waitUntil([&] {
    clock.advance(0);
    return engine->preparationFinished();
  }));
  ASSERT_TRUE(waitUntil([&] {
    clock.advance(0.02);
    return result.has_value();
  }));
  EXPECT_EQ(*result, std::nullopt);
  EXPECT_EQ(engine->nodes()->pianoMixer, mixer);
  EXPECT_TRUE(engine->isReady());
}

// A piano missing a note cannot play a progression: preparation says so rather than playing silence.
TEST_F(NativeAudioEngineTest, AMissingPianoNoteLeavesItNotReadyAndPreparationFails) {
  // One unreadable note out of the whole piano is enough. It has to be set before the start, when
  // the notes are read.
  missingNotes = {60};
  startLoaded();
  EXPECT_FALSE(engine->isReady());
  // Without a full piano no transport is made, so a progression cannot be started by going round
  // the preparation.
  EXPECT_FALSE(engine->progressionTransport());
  const std::optional<PlatformError> error = prepare(Instrument::piano);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), PlatformError::audioDomain);
  EXPECT_EQ(error->code(), 10);
  EXPECT_EQ(error->localizedDescription(), "Piano samples could not be loaded. Reopen Zemtrio and try again.");
}

TEST_F(NativeAudioEngineTest, PreparationGivesUpAfterFifteenSecondsOfLoading) {
  std::atomic<bool> loadingMayEnd{false};
  const auto slow = NativeAudioEngine::make(backend,
                                            {PulledBackend::format,
                                             [&](int) -> std::shared_ptr<const PCMBuffer> {
                                               // Blocks a loading thread while the flag is false,
                                               // so loading lasts as long as the test wants and
                                               // only virtual time decides the outcome.
                                               loadingMayEnd.wait(false);
                                               return constantBuffer(PulledBackend::format, 16, 0.1F);
                                             },
                                             [] { return SampleBank{}; }},
                                            {main, progressionQueue, previewQueue}, clock);
  // Before the engine goes (its loader waits for its threads), however the test ends.
  const struct EndLoading {
    std::atomic<bool>& flag;
    ~EndLoading() {
      // Set before the threads are notified: a thread woken while the flag is still false would go
      // back to waiting, and the engine could not be destroyed.
      flag = true;
      flag.notify_all();
    }
  } endLoading{loadingMayEnd};
  std::optional<std::optional<PlatformError>> result;
  slow->prepareProgression(Instrument::piano, [&](const auto& outcome) { result = outcome; });
  // 14.9 s is just short of the limit and 0.2 s more makes 15.1 s. The callback has to come
  // between the two, and with the piano's own error.
  clock.advance(14.9);
  EXPECT_FALSE(result);
  clock.advance(0.2);
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->code(), 10);
}

TEST_F(NativeAudioEngineTest, TheUkuleleLoadsWhenFirstNeededAndSaysWhenItCannot) {
  startLoaded();
  ukuleleMissing = true;
  // The piano is ready at this point, so the error concerns the ukulele alone, and it has a code
  // of its own.
  const std::optional<PlatformError> error = prepare(Instrument::ukulele);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 12);
  EXPECT_EQ(error->localizedDescription(), "Ukulele samples could not be loaded. Reopen Zemtrio and try again.");
  EXPECT_FALSE(engine->isUkuleleReady());

  ukuleleMissing = false;
  // A failed load is not remembered: asking again reads the recordings again and can succeed.
  EXPECT_EQ(prepare(Instrument::ukulele), std::nullopt);
  EXPECT_TRUE(engine->isUkuleleReady());
  engine->prepareUkulele();
  // One failed attempt and one that worked. The last call adds none, because the recordings are
  // already there.
  EXPECT_EQ(ukuleleLoads, 2);
}

TEST_F(NativeAudioEngineTest, AThirtyThirdNoteTakesTheOldestVoiceAndItsReleaseLeavesTheNewNote) {
  startLoaded();
  // Notes 30 to 61 fill all 32 voices in order. Only note 30, in the first voice, is due for
  // release after 1 s; the others last 10 s.
  for (int midi = 30; midi < 62; ++midi) engine->playNote(midi, 100, midi == 30 ? 1.0 : 10.0);
  engine->playNote(62, 100, 10.0);
  std::vector<std::optional<std::uint8_t>> expected;
  // Note 62 stands first because it took the voice of note 30, the oldest; the other 31 voices
  // keep their places.
  expected.emplace_back(62);
  for (int midi = 31; midi < 62; ++midi) expected.emplace_back(midi);
  EXPECT_EQ(voiceNotes(), expected);

  // The stolen note's release comes due: the voice now plays 62 and keeps it.
  clock.advance(1.5);
  EXPECT_EQ(voiceNotes(), expected);
}

TEST_F(NativeAudioEngineTest, AChordReleasesOnlyTheVoicesStillCarryingItsNotes) {
  startLoaded();
  engine->playChord({60, 64, 67}, 0.5, 100);
  // The chord took the first three voices, and these 29 notes, 30 to 58, take the rest: 3 + 29 =
  // 32, so the next note has to steal.
  for (int midi = 30; midi < 59; ++midi) engine->playNote(midi, 100, 10.0);
  // Two more notes steal the chord's first two voices.
  engine->playNote(70, 100, 10.0);
  engine->playNote(71, 100, 10.0);
  EXPECT_EQ(voiceNotes()[2], std::optional<std::uint8_t>(67));
  // The chord's release was due after 0.5 s. Its first two voices now carry 70 and 71 and must be
  // left alone; the third still has 67 and is freed.
  clock.advance(0.6);
  const auto notes = voiceNotes();
  EXPECT_EQ(notes[0], std::optional<std::uint8_t>(70));
  EXPECT_EQ(notes[1], std::optional<std::uint8_t>(71));
  EXPECT_EQ(notes[2], std::nullopt);
}

TEST_F(NativeAudioEngineTest, AChordStartsTogetherFifteenMillisecondsAheadAndStopsAtItsRelease) {
  startLoaded();
  engine->playChord({60, 64, 67}, 0.1, 127);
  const std::vector<float> heard = pullLeft(9'600); // 200 ms
  // At full velocity a voice plays at 0.82, so the chord is 0.82 * (0.060 + 0.064 + 0.067) =
  // 0.15662. Less at frame 720 would mean that a note started later than the others.
  const float chord = 0.82F * (noteLevel(60) + noteLevel(64) + noteLevel(67));
  // The last frame before the start: 15 ms are 720 frames, 0 to 719. Starting a little ahead gives
  // all three voices time to be scheduled for the same frame.
  EXPECT_EQ(heard[719], 0.0F);
  EXPECT_NEAR(heard[720], chord, 1e-6); // 15 ms at 48 kHz
  EXPECT_NEAR(heard[4'000], chord, 1e-6);
  EXPECT_EQ(heard[9'599], 0.0F);
}

// A key held: the note sounds from its start until it is let go, however long that is, then falls to silence within
// one cycle (never stepping, which would click); its voice is freed once the fade has surely played, and its next
// note starts at that note's volume, not faded in from the silence.
TEST_F(NativeAudioEngineTest, AHeldNoteSoundsUntilItsStopAndFadesOutWithinACycle) {
  startLoaded();
  // The number returned stands for this one note, and stopNote needs it to let go of the right
  // one.
  const std::optional<std::uint64_t> voice = engine->startNote(60, 127);
  ASSERT_TRUE(voice);
  const float note = 0.82F * noteLevel(60);
  const std::vector<float> held = pullLeft(38'400); // 0.8 s, longer than a tap lasts
  EXPECT_NEAR(held.front(), note, 1e-6) << "from the next cycle on";
  EXPECT_NEAR(held.back(), note, 1e-6);

  engine->stopNote(*voice);
  // Two cycles: the fade has to end with the first, and the second shows that it stays silent.
  const std::vector<float> fade = pullLeft(960);
  for (std::size_t frame = 1; frame < 480; ++frame)
    ASSERT_LT(fade[frame], fade[frame - 1]) << "a ramp down over the cycle, at frame " << frame;
  // The ramp starts at the note's own level, so the first frame after the stop does not jump.
  EXPECT_GT(fade[0], 0.99F * note);
  EXPECT_EQ(fade[479], 0.0F);
  EXPECT_EQ(fade[959], 0.0F);
  EXPECT_EQ(voiceNotes()[0], std::optional<std::uint8_t>(60)) << "the voice is the note's while it fades";
  // The voice stays taken for this long after the stop, although the ramp has ended. Giving it
  // away earlier could put a new note into a fade that is still playing.
  clock.advance(PianoVoicePool::fadeSeconds);
  EXPECT_EQ(voiceNotes()[0], std::nullopt);
  engine->restartIfNeeded(); // as a strum or the looper's audio does
  pull(480);
  // The numbers count notes, not voices: the same voice gets a new number with its next note, so
  // an old number can no longer stop it.
  EXPECT_EQ(engine->startNote(62, 127), *voice + 1) << "the free voice takes the next note";
  const PCMBuffer next = pull(480);
  EXPECT_NEAR(next.channel(0)[0], 0.82F * noteLevel(62), 1e-6) << "at its own volume from its first frame";
  EXPECT_NEAR(next.channel(0)[479], 0.82F * noteLevel(62), 1e-6);
}

// Letting go of a note whose voice a newer note took, or that was silenced, leaves whatever sounds now.
TEST_F(NativeAudioEngineTest, StoppingANoteStolenOrSilencedMeanwhileChangesNothing) {
  startLoaded();
  const std::optional<std::uint64_t> stolen = engine->startNote(30, 127);
  ASSERT_TRUE(stolen);
  // These are 32 notes, 31 to 62, after note 30 took the first voice. The last of them finds no
  // voice free and takes that one.
  for (int midi = 31; midi < 63; ++midi) engine->startNote(midi, 127);
  EXPECT_EQ(voiceNotes()[0], std::optional<std::uint8_t>(62));
  engine->stopNote(*stolen);
  const std::vector<float> heard = pullLeft(960);
  EXPECT_NEAR(heard[959], heard[479], 1e-6) << "nothing faded";
  // Had the old number been accepted, the voice would be freed by now. It still carries 62, so the
  // late stop was ignored.
  clock.advance(PianoVoicePool::fadeSeconds);
  EXPECT_EQ(voiceNotes()[0], std::optional<std::uint8_t>(62));

  const std::optional<std::uint64_t> silenced = engine->startNote(70, 127);
  // Silencing ends the note before its key is let go. The stop that follows is normal for a held
  // key and must neither fail nor bring the sound back.
  engine->silenceLiveVoices();
  engine->stopNote(*silenced);
  clock.advance(PianoVoicePool::fadeSeconds);
  EXPECT_EQ(pull(480).channel(0)[479], 0.0F);
  EXPECT_FALSE(engine->startNote(20, 127)) << "no sample, no voice";
}

TEST_F(NativeAudioEngineTest, NothingSoundsBeforeThePianoIsReadyOrForANoteWithoutASample) {
  // Played before the engine is started. Such notes are dropped, not kept: if they were queued,
  // they would be heard in the pull after loading.
  engine->playNote(60, 100, 1);
  engine->playChord({60}, 1, 100);
  startLoaded();
  // 20 and 109 lie just outside a piano's 88 keys, 21 to 108. The fixture's loader would give a
  // buffer for either, so it is the engine that does not ask for them.
  engine->playNote(20, 100, 1);
  engine->playNote(109, 100, 1);
  const PCMBuffer output = pull(4'800);
  for (float sample : output.channel(0)) ASSERT_EQ(sample, 0.0F);
}

TEST_F(NativeAudioEngineTest, ClicksQueueBehindEachOther) {
  startLoaded();
  // Both clicks carry the same time, long gone. They must not sound on top of each other, so the
  // second waits until the first has ended.
  engine->playClick(false, 0); // long past: at once
  engine->playClick(true, 0);
  const ClickSounds& clicks = engine->nodes()->clicks;
  const std::size_t click = clicks.click->frameLength();
  const std::size_t accent = clicks.accent->frameLength();
  const PCMBuffer output = pull(4'800);
  // Heard from the next cycle on; the first pull is that cycle.
  for (std::size_t frame = 0; frame < click; ++frame)
    ASSERT_EQ(output.channel(0)[frame], clicks.click->channel(0)[frame]) << frame;
  // The accent begins on the frame right after the click's last one, with no gap and no overlap.
  // The right channel is compared here and the left above, so both are covered.
  for (std::size_t frame = 0; frame < accent; ++frame)
    ASSERT_EQ(output.channel(1)[click + frame], clicks.accent->channel(1)[frame]) << frame;
  EXPECT_EQ(output.channel(0)[click + accent], 0.0F);
}

TEST_F(NativeAudioEngineTest, UkuleleStrumsRingTogetherOverSixPlayersAndASeventhCutsTheFirst) {
  startLoaded();
  engine->prepareUkulele();
  // The strums take the six players in turn. All are made before anything is pulled, so they start
  // together and their sum can be compared with a multiple of one note.
  for (int strum = 0; strum < 7; ++strum) engine->playUkuleleNote(64, 1.0);
  clock.advance(0);
  const PCMBuffer output = pull(480);
  // Six players sound (the seventh strum replaced the first one's): six times one note.
  const PCMBuffer single = [&] {
    ProgressionPCMRenderer renderer(PulledBackend::format.sampleRate, 2, [&] {
      SampleBank bank;
      bank.envelope = NoteEnvelope::ukulele();
      bank.gain = SampleBank::ukuleleGain;
      bank.samples.emplace(64, BufferedNoteSample::make(constantBuffer({44'100, 1}, 44'100, 0.5F)));
      return bank;
    }());
    renderer.schedule({{64, 0, NativeAudioEngine::ukulelePreviewSeconds, 127, 1.0}}, 0);
    PCMBuffer rendered(PulledBackend::format, 480);
    renderer.render(rendered, 480);
    return rendered;
  }();
  // Seven times the note would mean that the seventh strum was added without ending the first.
  EXPECT_NEAR(output.channel(0)[400], 6 * single.channel(0)[400], 1e-5);
}

// A meter joined to our output is named in the route and ends nothing; losing the speakers interrupts.
TEST_F(NativeAudioEngineTest, RoutesAreNamedAndLosingTheDeviceInterrupts) {
  const std::vector<std::string> speakers{"system:playback_1", "system:playback_2"};
  // The third list names the device's own speakers. It lets the engine tell the loss of a speaker
  // from a change among other programs' ports.
  backend.device.changeRoute({speakers, {}, speakers, {}});
  startLoaded();
  backend.device.changeRoute({{"system:playback_1", "system:playback_2", "meter:in"}, {}, speakers, {}});
  clock.advance(0);
  EXPECT_EQ(engine->routeDescription(), "system:playback_1, system:playback_2, meter:in");
  EXPECT_EQ(interruptions, 0);
  // The meter is still connected, so the output is not empty, but the speakers are gone from it.
  // That is what counts as losing the device.
  backend.device.changeRoute({{"meter:in"}, {}});
  clock.advance(0);
  EXPECT_EQ(engine->routeDescription(), "meter:in");
  EXPECT_EQ(interruptions, 1);
  backend.device.changeRoute({});
  clock.advance(0);
  EXPECT_EQ(engine->routeDescription(), NativeAudioEngine::noOutputRoute);
  // Still one: the speakers were already lost with the route before, so losing the last port only
  // changes the name.
  EXPECT_EQ(interruptions, 1);
}

TEST_F(NativeAudioEngineTest, AnInterruptionSilencesTheLiveVoices) {
  startLoaded();
  // Lasts 10 s, far longer than the test, so the silence checked later can come only from the
  // interruption and not from the note's own end.
  engine->playNote(60, 127, 10);
  EXPECT_NE(pull(480).channel(0)[479], 0.0F);
  backend.device.beginInterruption();
  clock.advance(0);
  EXPECT_EQ(interruptions, 1);
  backend.device.endInterruption();
  clock.advance(0);
  // The end of the interruption must not bring the old note back, and its voice has to be free
  // again for the next one.
  EXPECT_EQ(pull(480).channel(0)[479], 0.0F);
  EXPECT_FALSE(engine->nodes()->pianoVoices->voices()[0].midi.has_value());
}

// The recordings are at 44.1 kHz, the server at 48: each note is converted once, band-limited, and the voices play
// its frames as they are. Interpolating in the players instead misses this tone by about 1e-3.
TEST(NativeAudioEngineRateTest, APianoRecordedAtAnotherRateIsConvertedOnceToTheOutputsRate) {
  VirtualClock clock{100};
  ManualExecutor main{clock};
  ManualExecutor progressionQueue{clock};
  ManualExecutor previewQueue{clock};
  PulledBackend backend{clock, main, AudioRoute{{"system:playback_1", "system:playback_2"}, {}}};
  // Differs from the output only in its rate, so any difference in sound comes from the
  // conversion.
  constexpr AudioFormat recorded{44'100, 2};
  // Not silent at its first frame, where the note is found.
  const auto tone = [](double seconds) { return 0.5 * std::cos(2 * 3.141592653589793 * 997 * seconds); };
  const auto recording = [&](int) {
    auto buffer = std::make_shared<PCMBuffer>(recorded, 44'100);
    buffer->setFrameLength(44'100);
    for (std::size_t c = 0; c < 2; ++c)
      for (std::size_t i = 0; i < 44'100; ++i)
        buffer->channel(c)[i] = static_cast<float>(tone(static_cast<double>(i) / 44'100));
    return std::shared_ptr<const PCMBuffer>(buffer);
  };
  const auto engine = NativeAudioEngine::make(backend, {recorded, recording, [] { return SampleBank{}; }},
                                              {main, progressionQueue, previewQueue}, clock);
  engine->start();
  ASSERT_TRUE(waitUntil([&] {
    clock.advance(0);
    return engine->isReady();
  }));
  // The engine reports the format the notes have after conversion, not the one they were recorded
  // in.
  EXPECT_EQ(engine->pianoFormat(), PulledBackend::format);

  engine->playNote(60, 127, 1);
  clock.advance(0);
  const PCMBuffer heard = backend.device.pull(9'600);
  const std::span<const float> left = heard.channel(0);
  // The note may begin anywhere in the first cycle, so its start is searched for and later frames
  // are counted from there.
  const auto start = static_cast<std::size_t>(
      std::find_if(left.begin(), left.end(), [](float sample) { return sample != 0; }) - left.begin());
  ASSERT_LT(start, 480U);
  // The first 10 ms are skipped, because the recording starts abruptly and a band-limited
  // conversion rings there. The end stays clear of the 9'600 frames pulled. Frame t is compared
  // with the tone at t / 48'000 seconds, so a wrong rate would soon drift out of tolerance.
  for (std::size_t t = 480; t < 9'000 - start; ++t)
    ASSERT_NEAR(left[start + t], 0.82 * tone(static_cast<double>(t) / 48'000), 1e-4) << t;
}

// The server goes and comes back: the engine builds itself on the new server's graph and plays there.
TEST(NativeAudioEngineServerTest, RebuildsOnTheGraphOfAServerThatCameBack) {
  VirtualClock clock{100};
  ManualExecutor main{clock};
  ManualExecutor watcher{clock};
  ManualExecutor progressionQueue{clock};
  ManualExecutor previewQueue{clock};
  // Read by the opening function at each attempt, so the test decides whether the next try finds a
  // server.
  bool serverRunning = true;
  // Keeps each server that was opened, so the test can stop the first and listen to the second.
  // Failed attempts add nothing.
  std::vector<std::shared_ptr<PulledBackend>> servers;
  ReconnectingBackend backend(
      main, watcher,
      [&](bool) -> ReconnectingBackend::Opened {
        if (!serverRunning) return {nullptr, SimulatedBackend::routeName};
        servers.push_back(std::make_shared<PulledBackend>(clock, main, AudioRoute{{"system:playback_1"}, {}}));
        return {servers.back(), {}};
      },
      [&](const std::string& route) {
        return std::make_shared<PulledBackend>(clock, main, AudioRoute{{route}, {}}, true);
      },
      true);
  const auto engine = NativeAudioEngine::make(
      backend,
      {PulledBackend::format, [](int) { return constantBuffer(PulledBackend::format, 48'000, 0.25F); },
       [] { return SampleBank{}; }},
      {main, progressionQueue, previewQueue}, clock);
  int interruptions = 0;
  engine->setOnInterruption([&] { ++interruptions; });
  engine->start();
  ASSERT_TRUE(waitUntil([&] {
    clock.advance(0);
    return engine->isReady();
  }));
  const auto firstTransport = engine->progressionTransport();

  servers[0]->lost = true;
  serverRunning = false;
  clock.advance(ReconnectingBackend::watchInterval);
  EXPECT_GE(interruptions, 1);
  EXPECT_EQ(engine->routeDescription(), SimulatedBackend::serverStoppedRouteName);

  serverRunning = true;
  clock.advance(ReconnectingBackend::watchInterval);
  // The first server and one new one. More would mean that the backend opened a server again
  // without having lost it.
  ASSERT_EQ(servers.size(), 2U);
  // The nodes must belong to the new server's graph; left on the old one they would play into a
  // device nobody hears.
  EXPECT_EQ(engine->nodes()->graph, &servers[1]->audio());
  EXPECT_EQ(engine->routeDescription(), "system:playback_1");
  EXPECT_TRUE(engine->isReady());
  // A transport belongs to the nodes it was made for, so the rebuild makes another. Callers have
  // to ask the engine for it again and not keep the first.
  EXPECT_NE(engine->progressionTransport(), firstTransport);
  engine->playNote(60, 127, 1);
  clock.advance(0);
  // The note is heard from the next cycle on, so this one is pulled and thrown away. The cycle
  // after it must be at the note's level from its first frame, 0.25 * 0.82 = 0.205.
  servers[1]->device.pull(480);
  EXPECT_NEAR(servers[1]->device.pull(480).channel(0)[0], 0.25F * 0.82F, 1e-6);
}

} // namespace zemtrio
