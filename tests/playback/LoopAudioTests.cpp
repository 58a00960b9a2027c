// The engine's loop audio over a simulated device on the virtual clock: the input found and lost, captures armed,
// begun, finished and cancelled, stems aligned to the frame, and stems played back in step with the loop.

#include "playback/NativeAudioEngine.h"

#include "playback/CaptureFolderLock.h"

#include "platform/sim/PulledBackend.h"
#include "platform/TemporaryDirectory.h"
#include "platform/TestSignals.h"
#include "platform/WaitUntil.h"
#include "platform/audiofile/AudioFileReader.h"
#include "platform/runtime/ManualExecutor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

namespace fs = std::filesystem;

constexpr const char* keyboard = "USB Keyboard Audio";
const std::vector<std::string> speakers{"system:playback_1", "system:playback_2"};

// The speakers, and the keyboard's audio (a source of that name) or other inputs at our inputs.
AudioRoute withKeyboardAudio(const std::string& source) { return {speakers, {source + ":capture_FL"}, speakers, source}; }
// The empty last field names no source, which is what tells these inputs from a keyboard's: with
// the two system capture ports given here the looper stays at MIDI only, though there are inputs
// to record from.
AudioRoute withInputs(std::vector<std::string> inputs) { return {speakers, std::move(inputs), speakers, {}}; }
// One cycle of the simulated server, 10 ms at the 48 kHz of these tests. The frame numbers below
// all count at that rate, so 4800 is 100 ms and 48'000 a second.
constexpr std::size_t cycleFrames = 480;

// Given for every piano note, so that what the tests hear comes from the stems and not from the
// piano. The constructor's 480 is room for frames; the length in use has to be set on its own.
std::shared_ptr<PCMBuffer> silentNote(const AudioFormat& format) {
  auto buffer = std::make_shared<PCMBuffer>(format, 480);
  buffer->setFrameLength(480);
  return buffer;
}

// Mono samples, silent but for a 2 ms attack at `frame` (a note's onset).
std::vector<float> attackAt(std::size_t frames, std::size_t frame, float level = 0.5F) {
  // The buffer starts silent and the attack is cut at its end: attackAt(4800, 2400) is loud at
  // frames 2400 to 2495, while an attack at 4750 would have only 50 loud frames.
  std::vector<float> samples(frames, 0.0F);
  for (std::size_t i = frame; i < std::min(frame + 96, frames); ++i) samples[i] = level;
  return samples;
}

// Where the attack of a stem begins.
std::size_t firstLoudFrame(const PCMBuffer& stem) {
  // The threshold is half the attack's usual level of 0.5, so small ripples left by the stem's
  // lossy encoding do not count as the onset. A stem with nothing that loud gives its frame count,
  // which then fails the comparison in the test.
  const auto samples = stem.channel(0);
  return static_cast<std::size_t>(
      std::find_if(samples.begin(), samples.end(), [](float sample) { return std::fabs(sample) > 0.25F; }) -
      samples.begin());
}

// Makes an engine on a simulated device and a temporary folder for each test, without starting it,
// since capturing needs no piano. Members are destroyed in reverse order, so the engine, declared
// last, lets go of its share before the backend, executors and clock it was made with.
struct LoopAudioTest : testing::Test {
  VirtualClock clock{100};
  ManualExecutor main{clock};
  ManualExecutor progressionQueue{clock};
  ManualExecutor previewQueue{clock};
  PulledBackend backend{clock, main, withKeyboardAudio(keyboard)};
  TemporaryDirectory folder;
  std::shared_ptr<NativeAudioEngine> engine;

  void SetUp() override {
    fs::create_directories(folder.path() / "tmp");
    engine = NativeAudioEngine::make(
        backend, {PulledBackend::format, [](int) { return silentNote(PulledBackend::format); }, [] { return SampleBank{}; }},
        {main, progressionQueue, previewQueue}, clock);
    // Has to come after the folders are known and before any capture is armed. It is also what
    // makes the looper take the route's input, so the tests begin in the ready state.
    engine->prepareLoopAudio(folders());
  }

  LoopAudioCapture::Folders folders() const { return {folder.path() / "tmp", folder.path() / "store"}; }
  LoopAudioCapture& capture() { return engine->loopAudio(); }

  // The position of the next frame to be played. Input given to the next play() starts here, so
  // frame() + 2400 is the moment 50 ms into that block, and hostTimeOf turns it into the time
  // stamp a note or a loop boundary would carry.
  std::int64_t frame() const { return backend.device.sampleTime(); }
  std::uint64_t hostTimeOf(std::int64_t frame) const { return backend.device.hostTime(frame); }

  // Plays `input` into both input channels while the output is pulled a server's cycle at a time; what was heard.
  std::vector<float> play(const std::vector<float>& input) {
    PCMBuffer buffer(PulledBackend::format, input.size());
    buffer.setFrameLength(input.size());
    for (std::size_t c = 0; c < 2; ++c) std::copy(input.begin(), input.end(), buffer.channel(c).begin());
    // All of the input is queued before the first pull; the pulls then move through it in step
    // with the output, so input and output frames share one time line.
    backend.device.feedInput(buffer);
    std::vector<float> heard;
    while (heard.size() < input.size()) {
      // The last cycle is cut to what is left, so the device ends exactly at the end of the input:
      // 1000 samples are pulled as 480, 480 and 40.
      const std::size_t frames = std::min(cycleFrames, input.size() - heard.size());
      const PCMBuffer cycle = backend.device.pull(frames);
      // The clock moves by exactly what was pulled. Without this, host times taken from the clock
      // and from the device would drift apart, and work due on the executors would come late.
      clock.advance(static_cast<double>(frames) / PulledBackend::format.sampleRate);
      heard.insert(heard.end(), cycle.channel(0).begin(), cycle.channel(0).end());
    }
    return heard;
  }
  std::vector<float> silence(double seconds) {
    return play(std::vector<float>(static_cast<std::size_t>(seconds * PulledBackend::format.sampleRate), 0.0F));
  }

  // Finishes the running capture with the input silent meanwhile, and waits for the stem.
  LoopAudioManaging::CaptureOutcome finish(double logicalDuration) {
    // Empty until the callback has run, which tells "not done yet" from an outcome that has
    // neither stem nor error.
    std::optional<LoopAudioManaging::CaptureOutcome> outcome;
    engine->finishCapture(logicalDuration, [&](const LoopAudioManaging::CaptureOutcome& done) { outcome = done; });
    silence(0.2);
    EXPECT_TRUE(waitUntil([&] {
      // Advancing by nothing moves no time but runs the work already due, so an outcome handed to
      // an executor can be delivered here while the test waits.
      clock.advance(0);
      return outcome.has_value();
    }));
    // After a wait in vain this gives an empty outcome, so the caller fails on its missing stem
    // instead of reading an optional without a value.
    return outcome.value_or(LoopAudioManaging::CaptureOutcome{});
  }

  PCMBuffer decoded(const AudioStemReference& stem) const {
    // A stem's filename is relative to the store folder, never to the temporary one, so the path
    // has to be put together here as it is for playback.
    return AudioFileReader(folder.path() / "store" / stem.relativeFilename).readAll();
  }

  // What captures have left in the temporary folder. The lock file lives in the same folder and is
  // skipped, or a folder without a recording would not count as empty.
  std::vector<fs::path> rawFiles() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder.path() / "tmp"))
      if (entry.path().filename() != CaptureFolderLock::fileName) files.push_back(entry.path());
    return files;
  }

  // Records a base take: half a second of pre-roll, a note whose attack is `late` frames after its time stamp,
  // a click half a second after the note's stamp, and the rest of a loop of `seconds`.
  LoopAudioManaging::CaptureOutcome recordBase(const Uuid& loopID, const Uuid& layerID, double seconds,
                                               std::size_t late = 0) {
    // More than the half second of pre-roll has to have been heard before arming, as a base take
    // may reach back before its first note.
    silence(0.6);
    engine->armCapture(loopID, layerID, CaptureStart::firstNote);
    // The stamp lies 2400 frames into the block played next. When that block of 4800 has ended,
    // the capture is begun for a moment already 50 ms past, so the attack must come from audio
    // heard before beginCapture.
    const std::int64_t note = frame() + 2400;
    // The note's message comes in just after its sound.
    play(attackAt(4800, 2400 + late));
    engine->beginCapture(hostTimeOf(note));
    std::vector<float> rest(static_cast<std::size_t>(seconds * PulledBackend::format.sampleRate), 0.0F);
    // This block begins 2400 frames after the note's stamp, so index 21'600 is 24'000 frames, half
    // a second, after it. The block must be longer than that index: `seconds` has to be above
    // 0.45.
    rest[21'600] = 0.9F;
    play(rest);
    return finish(seconds);
  }
};

} // namespace

// Follows one looper through changes of route. Each change is followed by an advance of nothing,
// which lets the news of the route reach the looper before its state is read.
TEST_F(LoopAudioTest, TheKeyboardsInputIsFoundNamedAndLost) {
  EXPECT_TRUE(capture().hasUSBAudioInput());
  EXPECT_EQ(capture().captureState(), AudioCaptureState::ready);
  EXPECT_EQ(capture().audioInputDescription(), std::string(keyboard) + " · stereo");
  EXPECT_TRUE(capture().needsLoopbackConfirmation());
  capture().confirmLoopback();
  EXPECT_FALSE(capture().needsLoopbackConfirmation());

  silence(0.1);
  // The click is followed by 0.1 s of silence, so a level that held its peak, rather than showing
  // the newest buffer, would still be above zero below.
  backend.device.feedInput(TestSignals::click(PulledBackend::format, 1024, 10));
  silence(0.1);
  EXPECT_EQ(capture().inputLevel(), 0.0F) << "the last buffer was silent";

  backend.device.changeRoute(withInputs({}));
  clock.advance(0);
  EXPECT_FALSE(capture().hasUSBAudioInput());
  EXPECT_EQ(capture().captureState(), AudioCaptureState::unavailable);
  EXPECT_EQ(capture().audioInputDescription(), "MIDI only");

  backend.device.changeRoute(withInputs({"system:capture_1", "system:capture_2"}));
  clock.advance(0);
  EXPECT_FALSE(capture().hasUSBAudioInput()) << "a microphone at our inputs is not the keyboard's sound";
  EXPECT_EQ(capture().audioInputDescription(), "MIDI only");

  backend.device.changeRoute(withKeyboardAudio("Digital Piano"));
  clock.advance(0);
  EXPECT_EQ(capture().captureState(), AudioCaptureState::ready);
  EXPECT_EQ(capture().audioInputDescription(), "Digital Piano · stereo");
  EXPECT_TRUE(capture().needsLoopbackConfirmation()) << "a new input is confirmed again";

  // Leaving gives up the input although the route still has it. The keyboard coming back
  // afterwards must not be taken either, or a looper nobody uses would go on listening.
  engine->leaveLoopAudio();
  EXPECT_FALSE(capture().hasUSBAudioInput());
  EXPECT_EQ(capture().captureState(), AudioCaptureState::unavailable);
  EXPECT_EQ(capture().audioInputDescription(), "MIDI only");
  backend.device.changeRoute(withKeyboardAudio(keyboard));
  clock.advance(0);
  EXPECT_FALSE(capture().hasUSBAudioInput()) << "a looper that was left does not take the input";
}

// An input that reports no channels cannot be tapped: the looper records MIDI only and says why.
TEST_F(LoopAudioTest, AnInputWithoutAFormatFallsBackToMIDIOnly) {
  // The second format is the input's: a rate of 48 kHz but zero channels. The route does name the
  // keyboard, so the failure comes from the format alone and not from a missing source.
  const auto graph = AudioGraph::make(main, PulledBackend::format, {48'000, 0});
  graph->updateRoute(withKeyboardAudio(keyboard));
  const auto lone = LoopAudioCapture::make(main, main, clock);
  lone->setFolders(folders());
  lone->prepare(*graph);
  EXPECT_EQ(lone->captureState(), AudioCaptureState::failed);
  EXPECT_FALSE(lone->hasUSBAudioInput());
  EXPECT_EQ(lone->audioInputDescription(), "USB audio unavailable · MIDI only");
  // Arming and beginning after the failure must be harmless, because the loop itself is still
  // recorded as MIDI. The check is that no raw file was opened.
  lone->arm(Uuid::random(), Uuid::random(), CaptureStart::firstNote);
  lone->begin(0, 0);
  EXPECT_TRUE(rawFiles().empty());
}

// The sample is negative, so the peak has to be taken by magnitude. It lies in the fourth cycle
// (frames 1440 to 1919) and the fifth is silent, so the buffer the level is taken from must span
// more than the last cycle.
TEST_F(LoopAudioTest, TheLevelIsThePeakOfTheLastBuffer) {
  std::vector<float> input(2048, 0.0F);
  input[1500] = -0.75F;
  play(input);
  clock.advance(0.01);
  EXPECT_FLOAT_EQ(capture().inputLevel(), 0.75F);
}

// Records the same take with the sound on its stamp and 1440 frames after it. The stem has to open
// at the attack that is heard, not at the time the MIDI message carries, and still be exactly one
// loop long.
TEST_F(LoopAudioTest, ABaseStemStartsAtTheAttackOfTheFirstNoteAndIsOneLoopLong) {
  struct Case {
    const char* name;
    std::size_t late;
  };
  for (const Case& c : {Case{"on its stamp", 0}, Case{"30 ms after its stamp", 1440}}) {
    SCOPED_TRACE(c.name);
    const Uuid loopID = Uuid::random();
    const Uuid layerID = Uuid::random();
    const LoopAudioManaging::CaptureOutcome outcome = recordBase(loopID, layerID, 1.0, c.late);
    ASSERT_TRUE(outcome.stem) << outcome.error.value_or("");
    EXPECT_EQ(outcome.stem->relativeFilename, "Loops/" + loopID.text() + "/" + layerID.text() + ".m4a");
    EXPECT_EQ(outcome.stem->frameCount, 48'000);
    const PCMBuffer stem = decoded(*outcome.stem);
    ASSERT_EQ(stem.frameLength(), 48'000U);
    // The attack opens the stem (faded in from what rang past the loop's end); the click lands on its frame.
    PCMBuffer opening(PulledBackend::format, 1000);
    // The first 1000 frames are looked at apart from the rest because the click, at 0.9, is louder
    // than the attack, at 0.5, and would hide it in a search over the whole stem.
    opening.setFrameLength(1000);
    std::copy_n(stem.channel(0).begin(), 1000, opening.channel(0).begin());
    EXPECT_LT(TestSignals::loudestFrame(opening, 0), 96U);
    PCMBuffer rest(PulledBackend::format, 47'000);
    rest.setFrameLength(47'000);
    std::copy_n(stem.channel(0).begin() + 1000, 47'000, rest.channel(0).begin());
    // The click is 24'000 frames after the stamp, and the stem starts `late` frames after the
    // stamp, so a late attack brings the click forward: 24'000 - 1440 = 22'560. The 1000 added
    // back are the frames cut off as the opening.
    EXPECT_NEAR(static_cast<double>(TestSignals::loudestFrame(rest, 0) + 1000), 24'000.0 - static_cast<double>(c.late), 1);
    EXPECT_TRUE(rawFiles().empty());
    EXPECT_EQ(capture().captureState(), AudioCaptureState::ready);
  }
}

// An overdub starts at the loop's boundary, whatever is played there, so its attack keeps its
// distance from the boundary. Only the time the sound takes to reach the input is taken out.
TEST_F(LoopAudioTest, AnOverdubStemStartsAtTheBoundaryMovedByTheServersLatency) {
  struct Case {
    const char* name;
    std::uint32_t captureLatency;
  };
  for (const Case& c : {Case{"no latency", 0}, Case{"5 ms to reach the input", 240}}) {
    SCOPED_TRACE(c.name);
    backend.device.graph().setLatency({c.captureLatency, 0});
    silence(0.6);
    engine->armCapture(Uuid::random(), Uuid::random(), CaptureStart::loopBoundary);
    const std::int64_t boundary = frame();
    // Begun before anything after the boundary has been heard, unlike a base take, whose begin
    // comes after its note.
    engine->beginCapture(hostTimeOf(boundary));
    // The overdub comes in 100 ms after the boundary (heard that late plus the latency).
    play(attackAt(60'000, 4800 + c.captureLatency));
    const LoopAudioManaging::CaptureOutcome outcome = finish(1.0);
    ASSERT_TRUE(outcome.stem) << outcome.error.value_or("");
    const PCMBuffer stem = decoded(*outcome.stem);
    EXPECT_NEAR(static_cast<double>(firstLoudFrame(stem)), 4800, 1);
  }
}

// The setting moves loop time zero later in the recording, by 100 ms at most either way.
TEST_F(LoopAudioTest, TheFineAdjustmentMovesTheStartWithinATenthOfASecond) {
  struct Case {
    double milliseconds;
    std::size_t attackInStem;
  };
  // The attack is always played 9600 frames after the begin. 20 ms is 960 frames, leaving 8640;
  // 500 ms is held to 100 ms, or 4800 frames, leaving 4800; -500 ms is held to -100 ms and gives
  // 9600 + 4800 = 14'400.
  for (const Case& c : {Case{20, 8640}, Case{500, 4800}, Case{-500, 14'400}}) {
    SCOPED_TRACE(c.milliseconds);
    capture().setLatencyFineAdjustmentMilliseconds(c.milliseconds);
    // For the negative setting the stem opens 100 ms before the begin, a time that falls in this
    // silence, so it has to be played before the capture is armed.
    silence(0.6);
    engine->armCapture(Uuid::random(), Uuid::random(), CaptureStart::loopBoundary);
    engine->beginCapture(hostTimeOf(frame()));
    play(attackAt(60'000, 9600));
    const LoopAudioManaging::CaptureOutcome outcome = finish(1.0);
    ASSERT_TRUE(outcome.stem) << outcome.error.value_or("");
    const PCMBuffer stem = decoded(*outcome.stem);
    EXPECT_NEAR(static_cast<double>(firstLoudFrame(stem)), static_cast<double>(c.attackInStem), 1);
  }
}

// Two captures overlap here: the first is being turned into its stem while the second records.
// Neither may take the other's audio, state or callback.
TEST_F(LoopAudioTest, AnOverdubArmedWhileTheLastStemIsMadeRecordsItsAudio) {
  silence(0.6);
  const Uuid loopID = Uuid::random();
  engine->armCapture(loopID, Uuid::random(), CaptureStart::loopBoundary);
  engine->beginCapture(hostTimeOf(frame()));
  play(attackAt(48'000, 100));
  std::optional<LoopAudioManaging::CaptureOutcome> first;
  engine->finishCapture(1.0, [&](const auto& outcome) { first = outcome; });
  EXPECT_EQ(capture().captureState(), AudioCaptureState::processing);
  // Armed at once, without any audio or clock movement in between, so the first stem cannot have
  // been delivered yet.
  engine->armCapture(loopID, Uuid::random(), CaptureStart::loopBoundary);
  engine->beginCapture(hostTimeOf(frame()));
  // A running capture outranks one being made when the state is reported. The layer still being
  // made is seen only in the list checked next.
  EXPECT_EQ(capture().captureState(), AudioCaptureState::recording);
  EXPECT_EQ(capture().layersBeingFinalised().size(), 1U);
  // This audio belongs to the second capture, and also lets time go on for the first one to be
  // finished.
  play(attackAt(48'000, 200));
  ASSERT_TRUE(waitUntil([&] {
    clock.advance(0);
    return first.has_value();
  }));
  EXPECT_TRUE(first->stem) << first->error.value_or("");
  EXPECT_EQ(capture().captureState(), AudioCaptureState::recording) << "the second capture still runs";
  const LoopAudioManaging::CaptureOutcome second = finish(1.0);
  EXPECT_TRUE(second.stem) << second.error.value_or("");
  EXPECT_TRUE(capture().layersBeingFinalised().empty());
}

// A capture cancelled while it runs gives nothing and leaves no file; one already finished is made all the same.
TEST_F(LoopAudioTest, ACancelDropsTheRunningCaptureOnly) {
  silence(0.6);
  engine->armCapture(Uuid::random(), Uuid::random(), CaptureStart::firstNote);
  // The raw file is expected as soon as the capture runs, under a name that
  // discardIncompleteCaptures recognises if the program ends before the take does.
  engine->beginCapture(hostTimeOf(frame()));
  play(attackAt(24'000, 10));
  EXPECT_EQ(rawFiles().size(), 1U);
  EXPECT_TRUE(rawFiles()[0].filename().string().starts_with("Zemtrio-capture-"));
  EXPECT_EQ(rawFiles()[0].extension(), ".caf");
  engine->cancelCapture();
  EXPECT_TRUE(rawFiles().empty());
  EXPECT_EQ(capture().captureState(), AudioCaptureState::ready);
  // Finishing after a cancel still calls back, so a caller waiting for the outcome is not left
  // hanging. Neither a stem nor an error is given, since a cancel is not a failure.
  const LoopAudioManaging::CaptureOutcome cancelled = finish(0.5);
  EXPECT_FALSE(cancelled.stem);
  EXPECT_FALSE(cancelled.error);

  engine->armCapture(Uuid::random(), Uuid::random(), CaptureStart::firstNote);
  engine->beginCapture(hostTimeOf(frame()));
  play(attackAt(24'000, 10));
  std::optional<LoopAudioManaging::CaptureOutcome> finished;
  engine->finishCapture(0.5, [&](const auto& done) { finished = done; });
  // The take was already finished, so it is no longer the running capture and the cancel finds
  // nothing to drop. Its stem still arrives below.
  engine->cancelCapture();
  silence(0.2);
  ASSERT_TRUE(waitUntil([&] {
    clock.advance(0);
    return finished.has_value();
  }));
  EXPECT_TRUE(finished->stem) << finished->error.value_or("");
  EXPECT_TRUE(rawFiles().empty());
}

// Losing the input acts like a cancel: the raw file goes, and a later finish is answered with no
// stem. No more audio is played before that answer, so it must not depend on any input arriving.
TEST_F(LoopAudioTest, TheInputGoingDuringACaptureCancelsIt) {
  silence(0.6);
  engine->armCapture(Uuid::random(), Uuid::random(), CaptureStart::firstNote);
  engine->beginCapture(hostTimeOf(frame()));
  silence(0.1);
  backend.device.changeRoute(withInputs({}));
  clock.advance(0);
  EXPECT_TRUE(rawFiles().empty());
  EXPECT_EQ(capture().captureState(), AudioCaptureState::unavailable);
  std::optional<LoopAudioManaging::CaptureOutcome> outcome;
  engine->finishCapture(0.5, [&](const auto& done) { outcome = done; });
  clock.advance(0);
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->stem);
}

// A failed take is reported, leaves nothing behind, and the next take records again.
TEST_F(LoopAudioTest, NothingAfterTheStartFailsWithItsMessageAndTheNextTakeRecords) {
  silence(0.6);
  engine->armCapture(Uuid::random(), Uuid::random(), CaptureStart::loopBoundary);
  // Loop time zero a second after the recording ends.
  engine->beginCapture(clock.nowHostTime() + 2'000'000'000);
  std::optional<LoopAudioManaging::CaptureOutcome> outcome;
  engine->finishCapture(1.0, [&](const auto& done) { outcome = done; });
  silence(0.2);
  ASSERT_TRUE(waitUntil([&] {
    clock.advance(0);
    return outcome.has_value();
  }));
  EXPECT_FALSE(outcome->stem);
  EXPECT_EQ(outcome->error, "Recorded audio could not be aligned.");
  EXPECT_EQ(capture().captureState(), AudioCaptureState::failed);
  EXPECT_TRUE(rawFiles().empty());
  // The state is still failed when this take is armed, so a failure must not block the next arm.
  // Half a second is long enough for the click recordBase puts at index 21'600 of its 24'000
  // frames.
  EXPECT_TRUE(recordBase(Uuid::random(), Uuid::random(), 0.5).stem);
}

TEST_F(LoopAudioTest, NothingIsCapturedWithoutAnInputAnArmOrAStore) {
  engine->beginCapture(hostTimeOf(frame()));
  EXPECT_EQ(capture().captureState(), AudioCaptureState::ready) << "not armed";
  engine->leaveLoopAudio();
  // Folders are given anew, this time without a store. The input is found as before, but a stem
  // would have no place to go, so arming and beginning must not open a raw file.
  engine->prepareLoopAudio({folder.path() / "tmp", std::nullopt});
  engine->armCapture(Uuid::random(), Uuid::random(), CaptureStart::firstNote);
  engine->beginCapture(hostTimeOf(frame()));
  EXPECT_TRUE(rawFiles().empty()) << "no store to put a stem in";
  std::optional<LoopAudioManaging::CaptureOutcome> outcome;
  engine->finishCapture(1.0, [&](const auto& done) { outcome = done; });
  clock.advance(0);
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->stem);
  // No error either: nothing was recorded, which differs from a take that was recorded and could
  // not be aligned.
  EXPECT_FALSE(outcome->error);
}

TEST_F(LoopAudioTest, LeftoverRawRecordingsAndOnlyThoseAreDiscarded) {
  // Two names match in full. "other.caf" has only the extension and "Zemtrio.caf" only the start
  // of the prefix, so a looser match would delete a file that is not a capture.
  for (const char* name : {"Zemtrio-capture-A.caf", "Zemtrio-capture-B.caf", "other.caf", "Zemtrio.caf"})
    TestSignals::writeText(folder.path() / "tmp" / name, "x");
  LoopAudioCapture::discardIncompleteCaptures(folder.path() / "tmp");
  std::vector<std::string> left;
  for (const fs::path& file : rawFiles()) left.push_back(file.filename().string());
  // The order in which a directory is listed is not defined, so the names are sorted before
  // comparing. Capitals sort before small letters, which puts "Zemtrio.caf" first.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Zemtrio.caf", "other.caf"}));
}

// Another program starting (the app while `zemtrio-cli record --audio` takes) leaves a capture in progress alone.
TEST_F(LoopAudioTest, ACaptureInProgressIsNotDiscardedByAnotherProgram) {
  capture().confirmLoopback();
  engine->armCapture(Uuid::random(), Uuid::random(), CaptureStart::firstNote);
  engine->beginCapture(hostTimeOf(frame()));
  silence(0.1);
  ASSERT_EQ(rawFiles().size(), 1U);
  // Clearing needs the folder to itself. The running capture holds the folder's lock, so this call
  // returns without deleting, although the raw file's name matches.
  LoopAudioCapture::discardIncompleteCaptures(folder.path() / "tmp");
  EXPECT_EQ(rawFiles().size(), 1U) << "the take goes on";
  const std::optional<CaptureFolderLock> clearing = CaptureFolderLock::alone(folder.path() / "tmp");
  EXPECT_FALSE(clearing) << "while a program captures, nobody clears the folder";
}

// Stems play

namespace {

// A 4 s loop of two layers whose stems click at 1.1 s and at 2 s.
struct StemPlaybackTest : LoopAudioTest {
  // Made afresh for each test and changed freely by them; startAndListen always plays this member.
  SavedLoop loop;

  void SetUp() override {
    // The folder and the engine come from the base fixture, so it has to run before any stem is
    // written.
    LoopAudioTest::SetUp();
    loop.id = Uuid::random();
    loop.duration = 4.0;
    loop.playbackSource = LoopPlaybackSource::audio;
    // The list of stems is optional in a loop and has to exist before the first push_back below.
    loop.audioStems.emplace();
    for (const std::size_t click : {52'800U, 96'000U}) {
      LoopLayer layer;
      layer.id = Uuid::random();
      loop.layers.push_back(layer);
      AudioStemReference stem;
      // A stem is tied to its layer by this id, which is how a muted or removed layer takes its
      // stem out of playback.
      stem.layerID = layer.id;
      stem.relativeFilename = "Loops/" + loop.id.text() + "/" + layer.id.text() + ".m4a";
      stem.logicalDuration = 4.0;
      fs::create_directories(folder.path() / "store" / "Loops" / loop.id.text());
      TestSignals::writeFile(folder.path() / "store" / stem.relativeFilename, AudioFileType::m4a,
                             TestSignals::click(PulledBackend::format, 192'000, click));
      loop.audioStems->push_back(stem);
    }
  }

  // Starts the stems, waits for them to be decoded, and gives the frames heard over `seconds`.
  std::vector<float> startAndListen(double position, double seconds) {
    engine->startLoopPlayback(loop, position);
    // The clock stands still while the stems are decoded, so the start is reckoned from `position`
    // however long decoding really takes, and the frames heard are the same in every run.
    EXPECT_TRUE(waitUntil([&] {
      clock.advance(0);
      return engine->stemPlayback().playerCount() > 0;
    }));
    return silence(seconds);
  }

  // The loudest frame of each burst of sound.
  static std::vector<std::size_t> clicks(const std::vector<float>& heard) {
    std::vector<std::size_t> frames;
    for (std::size_t i = 0; i < heard.size(); ++i) {
      if (std::fabs(heard[i]) < 0.1F) continue;
      if (!frames.empty() && i < frames.back() + 100) {
        if (std::fabs(heard[i]) > std::fabs(heard[frames.back()])) frames.back() = i;
        continue;
      }
      frames.push_back(i);
    }
    return frames;
  }
};

} // namespace

TEST_F(StemPlaybackTest, StemsStartTogetherWhereTheLoopIsAndRepeatItsLength) {
  // 5 s into a 4 s loop is 1 s in; the stems start 10 ms from now, at 1.01 s: the clicks come 0.1 s and 1 s from
  // now, and again a loop later.
  const std::vector<float> heard = startAndListen(5.0, 7.5);
  EXPECT_EQ(engine->stemPlayback().playerCount(), 2U);
  // A loop is 192'000 frames, so 4800 and 48'000 come again at 196'800 and 240'000. The third
  // round would begin with 388'800, past the 360'000 frames heard, so there are exactly four.
  const std::vector<std::size_t> expected{4800, 48'000, 196'800, 240'000};
  const std::vector<std::size_t> found = clicks(heard);
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(static_cast<double>(found[i]), static_cast<double>(expected[i]), 1) << i;
}

TEST_F(StemPlaybackTest, MutedMissingAndEscapingStemsAreLeftOutAndTheRestPlays) {
  struct Case {
    const char* name;
    std::function<void(SavedLoop&)> change;
  };
  const Case cases[] = {
      {"muted", [](SavedLoop& changed) { changed.layers[1].muted = true; }},
      {"missing", [&](SavedLoop& changed) { fs::remove(folder.path() / "store" / changed.audioStems->at(1).relativeFilename); }},
      {"outside the store", [](SavedLoop& changed) { changed.audioStems->at(1).relativeFilename = "../x.m4a"; }},
      {"without its layer", [](SavedLoop& changed) { changed.layers.pop_back(); }},
  };
  const SavedLoop original = loop;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loop = original;
    c.change(loop);
    const std::vector<std::size_t> found = clicks(startAndListen(1.0, 1.0));
    ASSERT_EQ(found.size(), 1U);
    EXPECT_NEAR(static_cast<double>(found[0]), 4800, 1);
    // Brings the player count back to zero. startAndListen takes a count above zero as the sign
    // that the stems are decoded, and players left over would end its wait too early.
    engine->stopLoopPlayback();
  }
}

TEST_F(StemPlaybackTest, StoppingOrAMIDISourceIsSilent) {
  startAndListen(0, 0.1);
  engine->stopLoopPlayback();
  EXPECT_EQ(engine->stemPlayback().playerCount(), 0U);
  // 4.5 s is longer than the whole loop, so both clicks would have been heard if a player had gone
  // on.
  EXPECT_TRUE(clicks(silence(4.5)).empty());
  // The loop still has its stems and their files; the source alone decides that they are not
  // played.
  loop.playbackSource = LoopPlaybackSource::midi;
  engine->startLoopPlayback(loop, 0);
  clock.advance(0);
  EXPECT_EQ(engine->stemPlayback().playerCount(), 0U);
}

} // namespace zemtrio
