// Base recordings on the virtual clock: count-in and metronome, the first note, trimming and closing held notes,
// the recording limits, and the take kept through any stop.

#include "LooperTestFixture.h"

#include <algorithm>
#include <cmath>

namespace zemtrio {

namespace {

using Phase = LooperTransportState::Phase;

// The transport's states with the moment each began.
struct TransportLog {
  struct Entry {
    double time = 0;
    LooperTransportState state;
    bool operator==(const Entry&) const = default;
  };

  // The callback holds this log's address and references to the looper and the clock, so a log
  // must stay where it was built and may not outlive either of them.
  TransportLog(MIDILooper& looper, const Clock& clock)
      : subscription(looper.changed().subscribe([&looper, &clock, this] {
          // The signal may report changes that leave the transport as it was; an entry is added
          // just when the state differs from the last one, so its time is the moment that state
          // was first reported.
          if (entries.empty() || !(entries.back().state == looper.transport()))
            entries.push_back({clock.nowSeconds(), looper.transport()});
        })) {}

  // Declared before the subscription, so it is built first and destroyed last: the subscription's
  // callback writes to it.
  std::vector<Entry> entries;
  ChangeSignal::Subscription subscription;
};

} // namespace

TEST_F(LooperTest, TheCountInIsOneBarOfClicksThenTheAccentedDownbeatArms) {
  struct Case {
    MusicalMeter meter;
    int beats;
    double interval;
  };
  // Intervals are those of 120 beats per minute: a quarter note lasts 0.5 s and an eighth 0.25 s,
  // so the 6/8 bar is 6 * 0.25 = 1.5 s long.
  for (const Case& meter : {Case{MusicalMeter::fourFour, 4, 0.5}, Case{MusicalMeter::sixEight, 6, 0.25},
                            Case{MusicalMeter::threeFour, 3, 0.5}}) {
    SCOPED_TRACE(toString(meter.meter));
    plug(VirtualMIDIDevice::Description{"Pads", std::nullopt}); // no destination: the engine clicks
    looper->setMeter(meter.meter);
    // The fake engine serves all three meters, so the clicks of the meter before would be counted
    // with this one's.
    audio.clicks.clear();
    TransportLog log(*looper, clock);
    const double begin = now();
    looper->recordTapped();
    // One millisecond past the downbeat: late enough for its click and the arming, too early for
    // the next beat. In 4/4 that is 2.001 s.
    clock.advance(meter.interval * meter.beats + 0.001);

    std::vector<TransportLog::Entry> expected;
    // The state carries the beats still to come. In 4/4 it shows 4 at 0 s, 3 at 0.5, 2 at 1 and 1
    // at 1.5, then the transport is armed at 2 s.
    for (int beat = 0; beat < meter.beats; ++beat)
      expected.push_back({begin + beat * meter.interval, LooperTransportState::countingIn(meter.beats - beat)});
    expected.push_back({begin + meter.beats * meter.interval, {Phase::armed}});
    ASSERT_EQ(log.entries.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      EXPECT_EQ(log.entries[k].state, expected[k].state) << k;
      EXPECT_NEAR(log.entries[k].time, expected[k].time, 1e-6) << k;
    }
    const std::vector<FakeLoopAudio::Click> clicks = audio.sounded();
    ASSERT_EQ(clicks.size(), static_cast<std::size_t>(meter.beats + 1));
    for (std::size_t k = 0; k < clicks.size(); ++k) {
      // The remainder is zero at the bar's first click and at the downbeat after it: clicks 0 and
      // 6 in 6/8.
      EXPECT_EQ(clicks[k].accent, k % static_cast<std::size_t>(meter.beats) == 0) << k;
      EXPECT_NEAR(clicks[k].time, begin + static_cast<double>(k) * meter.interval, 1e-6) << k;
    }
    // This also leaves the looper idle, so that the next meter's tap starts a count-in instead of
    // cancelling.
    looper->recordTapped();
    EXPECT_EQ(phase(), Phase::idle) << "a second tap cancels the armed recording";
  }
}

TEST_F(LooperTest, TheKeyboardPlaysTheClickOnChannelSixteenUnlessItsAudioIsRecorded) {
  looper->setCountInEnabled(false);
  looper->recordTapped();
  clock.advance(0.6);
  // Each click is a note-on and, 45 ms later, its note-off. The accented beat is note 96 at
  // velocity 52, the next one note 91 at velocity 34, half a second on.
  const std::vector<Sent> expected = {{start + 0.1, {0x9F, 96, 52}},
                                      {start + 0.145, {0x8F, 96, 0}},
                                      {start + 0.6, {0x9F, 91, 34}},
                                      {start + 0.645, {0x8F, 91, 0}}};
  const std::vector<Sent> clicks = sent();
  ASSERT_EQ(clicks.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(clicks[k].bytes, expected[k].bytes) << k;
    EXPECT_NEAR(clicks[k].time, expected[k].time, 1e-6) << k;
  }
  EXPECT_TRUE(audio.clicks.empty());
  EXPECT_EQ(phase(), Phase::armed) << "without count-in";

  // Switched while the metronome runs: the next beat already goes to the engine, without another
  // tap. The half second that follows holds one beat.
  audio.usbInput = true;
  clock.advance(0.5);
  EXPECT_EQ(audio.sounded().size(), 1U) << "a click on the keyboard would be in the recorded audio";
}

TEST_F(LooperTest, OnlyARealNoteOnStartsTheRecordingAndItIsTimeZero) {
  looper->setCountInEnabled(false);
  looper->recordTapped();
  clock.advance(0.2);
  // None of these three may start the take: a pedal press, a note-on with velocity 0, which MIDI
  // treats as a release, and a plain note-off.
  play(0xB0, 64, 127);
  play(0x90, 60, 0);
  play(0x80, 60, 0);
  EXPECT_EQ(phase(), Phase::armed);
  clock.advance(0.25);
  play(0x92, 64, 90);
  EXPECT_EQ(phase(), Phase::recording);
  // The capture is armed by the tap and begins with the first note, so the audio and the MIDI
  // share their time zero.
  EXPECT_EQ(audio.calls, (std::vector<std::string>{"arm", "begin"}));
  clock.advance(0.5);
  play(0x82, 64, 0);
  play(0xF8, 0, 0); // system messages are not recorded
  clock.advance(0.5);
  looper->recordTapped();
  EXPECT_EQ(phase(), Phase::processing);
  // Runs the work that is already due without moving the time; until then the take is still being
  // processed and there is no loop to read.
  clock.advance(0);
  const SavedLoop loop = *looper->currentLoop();
  ASSERT_EQ(loop.layers.size(), 1U);
  const std::vector<TimedMIDIEvent>& events = loop.layers[0].events;
  // The note-on and its release are left: what came before the first note and the system message
  // are not in the layer.
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0].time, 0);
  EXPECT_EQ(events[0].status, 0x92) << "the bytes as played, channel included";
  EXPECT_NEAR(events[1].time, 0.5, 1e-9);
  EXPECT_EQ(loop.layers[0].name, "Base");
  EXPECT_TRUE(loop.layers[0].isBase);
  // A search from the end limited to position 0 finds the text just at the start, so this checks
  // the prefix of the default name.
  EXPECT_EQ(loop.name.rfind("Loop ", 0), 0U);
  EXPECT_EQ(loop.bpm, 120);
  EXPECT_EQ(phase(), Phase::playing) << "a finished recording plays at once";
}

TEST_F(LooperTest, TheSilenceAfterTheLastReleaseIsCutUnlessSomethingIsHeld) {
  const SavedLoop released = record({{0, 0x90, 60, 100}, {1, 0x80, 60, 0}, {2, 0x90, 64, 100}, {3, 0x80, 64, 0}}, 5);
  EXPECT_NEAR(released.duration, 3, 1e-9) << "released two seconds before the stop";
  looper->clearLoop();

  // At the stop two things are still down: note 64 on channel 1 and the sustain pedal (controller
  // 64) on channel 2. Note 60 was released at 1 s.
  const SavedLoop held = record({{0, 0x90, 60, 100}, {0, 0x90, 64, 100}, {0.5, 0xB1, 64, 127}, {1, 0x80, 60, 0}}, 4);
  EXPECT_NEAR(held.duration, 4, 1e-9) << "a held chord keeps the stop as the end";
  const std::vector<TimedMIDIEvent>& events = held.layers[0].events;
  // Four messages played and two added at the stop: first the note-off for note 64, then the
  // pedal's release, each on the channel that pressed it.
  ASSERT_EQ(events.size(), 6U);
  EXPECT_EQ(events[4].status, 0x80);
  EXPECT_EQ(events[4].data1, 64);
  EXPECT_NEAR(events[4].time, 4, 1e-9);
  EXPECT_EQ(events[5].status, 0xB1);
  EXPECT_EQ(events[5].data2, 0);
  EXPECT_NEAR(events[5].time, 4, 1e-9);
}

TEST_F(LooperTest, TheChordsOfARecordingAreNamed) {
  // C major then A minor, a bar each at 120.
  const SavedLoop loop = record({{0, 0x90, 60, 90}, {0, 0x90, 64, 90}, {0, 0x90, 67, 90}, {2, 0x80, 60, 0},
                                 {2, 0x80, 64, 0}, {2, 0x80, 67, 0}, {2, 0x90, 57, 90}, {2, 0x90, 60, 90},
                                 {2, 0x90, 64, 90}, {4, 0x80, 57, 0}, {4, 0x80, 60, 0}, {4, 0x80, 64, 0}},
                                4.5);
  // Notes 60 and 64 belong to both chords. Their releases at 2 s stand before the new strikes at
  // the same moment, so the second chord keeps them.
  ASSERT_EQ(loop.chordSegments.size(), 2U);
  EXPECT_EQ(loop.chordSegments[0].name, "C");
  EXPECT_EQ(loop.chordSegments[1].name, "Am");
  ASSERT_TRUE(loop.key);
  EXPECT_EQ(loop.key->tonic, "C");
}

TEST_F(LooperTest, WithTheKeyboardsAudioARecordingEndsAfterFiveMinutes) {
  audio.usbInput = true;
  looper->setCountInEnabled(false);
  looper->recordTapped();
  clock.advance(0.1);
  const double first = now();
  play(0x90, 60, 100);
  // The second note starts one second before the limit and is never released by the player, so it
  // is still down when the recording ends.
  advanceTo(first + 299);
  play(0x80, 60, 0);
  play(0x90, 62, 100);
  advanceTo(first + 300.5);
  EXPECT_EQ(phase(), Phase::playing);
  const SavedLoop loop = *looper->currentLoop();
  EXPECT_NEAR(loop.duration, 300, 1e-9) << "the held note is closed at the limit";
  // Two note-ons, the release at 299 s and the one the looper adds at 300 s.
  EXPECT_EQ(loop.layers[0].events.size(), 4U);
  // The audio capture is given the limit as its length, not the 300.5 s the clock has reached, so
  // sound and MIDI stay equally long.
  EXPECT_EQ(audio.finishedDurations, (std::vector<double>{300}));
}

TEST_F(LooperTest, WithoutAudioARecordingMayBeLonger) {
  // 400 s is well over the 300 s allowed with the keyboard's audio. The end is the last release,
  // not the stop at 401 s.
  const SavedLoop loop = record({{0, 0x90, 60, 100}, {400, 0x80, 60, 0}}, 401);
  EXPECT_NEAR(loop.duration, 400, 1e-6);
}

TEST_F(LooperTest, AFixedLengthRecordingLastsExactlyThatLongAndEndsByItself) {
  looper->setRecordingLength(4.0);
  looper->setCountInEnabled(false);
  looper->recordTapped();
  clock.advance(0.1);
  const double first = now();
  play(0x90, 60, 100);
  advanceTo(first + 1);
  play(0x80, 60, 0);
  play(0x90, 62, 100); // held over the end
  advanceTo(first + 4.01);
  play(0x80, 62, 0); // after the end: not part of the loop
  advanceTo(first + 4.2);
  ASSERT_TRUE(looper->currentLoop());
  const SavedLoop loop = *looper->currentLoop();
  // Compared exactly: the duration is the length that was set, neither measured from the clock nor
  // trimmed to a release.
  EXPECT_EQ(loop.duration, 4);
  const std::vector<TimedMIDIEvent>& events = loop.layers[0].events;
  ASSERT_EQ(events.size(), 4U);
  EXPECT_EQ(events[3].status, 0x80);
  EXPECT_EQ(events[3].data1, 62);
  // The release is the looper's own, at the loop's end; the one played at 4.01 s would show a
  // later time.
  EXPECT_EQ(events[3].time, 4);

  // A finished recording plays at once, so playback is stopped before the loop is cleared for the
  // next take.
  looper->stopPlayback();
  looper->clearLoop();
  // The length of 4 s is still set. The stop at 2 s comes before it, so the take is cut at the
  // last release, at 1 s.
  const SavedLoop stoppedSooner = record({{0, 0x90, 60, 100}, {1, 0x80, 60, 0}}, 2);
  EXPECT_NEAR(stoppedSooner.duration, 1, 1e-9) << "stopped before its length: trimmed";
}

TEST_F(LooperTest, AStopFromTheApplicationKeepsTheTakeInHand) {
  // While recording: the take is finished and kept, paused, with its MIDI only (its audio was cut short).
  AudioStemReference stem;
  stem.relativeFilename = "Loops/x/y.m4a";
  // The capture is set to succeed, so a loop without stems below is due to the stop and not to a
  // failed capture.
  audio.outcome = {stem, std::nullopt};
  looper->setCountInEnabled(false);
  looper->recordTapped();
  clock.advance(0.1);
  play(0x90, 60, 100);
  clock.advance(1);
  play(0x80, 60, 0);
  clock.advance(0.5);
  looper->stopPlayback();
  clock.advance(0.5);
  ASSERT_TRUE(looper->currentLoop());
  EXPECT_EQ(looper->currentLoop()->layers[0].events.size(), 2U);
  EXPECT_FALSE(looper->currentLoop()->audioStems);
  EXPECT_EQ(phase(), Phase::idle) << "kept, and left paused";
  // Clicks on the keyboard are sent as 0x9F, so a 0x90 among the sent messages could come just
  // from the loop's own note.
  EXPECT_TRUE(std::ranges::none_of(sent(), [](const Sent& message) { return message.bytes[0] == 0x90; }))
      << "the loop does not play";

  // While processing: the loop still arrives when its audio is done, without playing.
  looper->clearLoop();
  // The engine keeps its result back until releaseCaptures(), which holds the looper in the
  // processing phase for as long as the test needs.
  audio.holdCaptures = true;
  looper->recordTapped();
  clock.advance(0.1);
  play(0x90, 62, 100);
  clock.advance(1);
  looper->recordTapped();
  EXPECT_EQ(phase(), Phase::processing);
  looper->stopPlayback();
  EXPECT_EQ(phase(), Phase::processing) << "the record button waits for the take";
  // A tap during processing neither starts a new recording nor drops the one being finished.
  looper->recordTapped();
  EXPECT_EQ(phase(), Phase::processing);
  audio.releaseCaptures();
  ASSERT_TRUE(looper->currentLoop());
  EXPECT_EQ(looper->currentLoop()->layers[0].events[0].data1, 62);
  EXPECT_TRUE(looper->currentLoop()->audioStems) << "its audio was finished before the stop";
  EXPECT_EQ(phase(), Phase::idle);
}

TEST_F(LooperTest, ATakeOverTakenByAnotherLoopIsDropped) {
  audio.holdCaptures = true;
  looper->setCountInEnabled(false);
  looper->recordTapped();
  clock.advance(0.1);
  play(0x90, 60, 100);
  clock.advance(1);
  looper->recordTapped();
  SavedLoop other;
  other.id = Uuid::random();
  other.duration = 2;
  other.bpm = 90;
  // Another loop takes the place while the take still waits for its audio. When the capture is
  // released, the late take must change neither this loop, nor its tempo, nor the phase.
  looper->replaceCurrentLoop(other);
  audio.releaseCaptures();
  ASSERT_TRUE(looper->currentLoop());
  EXPECT_EQ(looper->currentLoop()->id, other.id);
  EXPECT_EQ(looper->bpm(), 90);
  EXPECT_EQ(phase(), Phase::idle);
}

TEST_F(LooperTest, TheOutcomeOfTheAudioCaptureIsReported) {
  AudioStemReference stem;
  stem.id = Uuid::random();
  stem.relativeFilename = "Loops/x/y.m4a";
  audio.outcome = {stem, std::nullopt};
  const SavedLoop withStem = record({{0, 0x90, 60, 100}, {1, 0x80, 60, 0}}, 1.5);
  ASSERT_TRUE(withStem.audioStems);
  EXPECT_EQ(withStem.audioStems->size(), 1U);
  EXPECT_EQ(withStem.effectivePlaybackSource(), LoopPlaybackSource::audio);
  // The engine's latest call starts the loop, since a loop with stems plays from its audio.
  EXPECT_EQ(audio.calls.back().rfind("startLoop", 0), 0U) << "the stems play";
  looper->clearLoop();

  audio.outcome = {std::nullopt, "The disk is full."};
  const SavedLoop midiOnly = record({{0, 0x90, 60, 100}, {1, 0x80, 60, 0}}, 1.5);
  EXPECT_FALSE(midiOnly.audioStems);
  EXPECT_EQ(looper->captureErrorMessage(), "Audio processing failed; the MIDI loop was kept. The disk is full.");
  EXPECT_EQ(phase(), Phase::playing);
}

TEST_F(LooperTest, AFloodOfMessagesEndsTheRecordingInsteadOfExhaustingMemory) {
  looper->setCountInEnabled(false);
  looper->recordTapped();
  clock.advance(0.1);
  play(0x90, 60, 100);
  // With the note-on this is one message more than the limit, all at one moment of the clock. The
  // loop then holds as many of them as the limit allows, plus the added note-off.
  for (std::size_t k = 0; k < MIDILooper::mostEventsPerPass; ++k) play(0xE0, 0, static_cast<int>(k % 128));
  EXPECT_EQ(phase(), Phase::processing);
  looper->stopPlayback(); // kept, not played: a million messages at one moment would flood the keyboard
  clock.advance(0);
  ASSERT_TRUE(looper->currentLoop());
  EXPECT_EQ(looper->currentLoop()->layers[0].events.size(), MIDILooper::mostEventsPerPass + 1)
      << "everything up to the limit is kept, and the held note closed";
}


TEST_F(LooperTest, ARecordingWithoutANoteLeavesNothingBehind) {
  looper->recordTapped();
  // Well past the count-in, which takes 2 s at this tempo: the armed state does not run out by
  // itself.
  clock.advance(10);
  EXPECT_EQ(phase(), LooperTransportState::Phase::armed) << "waiting for the first note";
  looper->recordTapped();
  EXPECT_EQ(phase(), LooperTransportState::Phase::idle);
  EXPECT_FALSE(looper->currentLoop());
  // There is no "begin", because no note came: the armed capture is cancelled, not finished.
  EXPECT_EQ(audio.calls, (std::vector<std::string>{"arm", "cancel"}));
  // Adds up the clicks of the engine and of the keyboard, so the check holds whichever of them
  // plays the metronome. Note-offs are not counted.
  const auto clicks = [&] {
    return audio.sounded().size() +
           static_cast<std::size_t>(std::ranges::count_if(sent(), [](const Sent& message) {
             return message.bytes[0] == 0x9F;
           }));
  };
  const std::size_t clicked = clicks();
  // Two seconds are four beats at 120, so a metronome still running would raise the count.
  clock.advance(2);
  EXPECT_EQ(clicks(), clicked) << "the metronome stopped";
}

} // namespace zemtrio
