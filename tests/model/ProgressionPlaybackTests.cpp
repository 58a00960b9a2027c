// The progression and its playback alone, on the model's services: which transport plays, the bar and keys it
// reports, what starts a run again and what only updates it, and a run that cannot be heard.

#include "PartTest.h"

#include "model/ProgressionPlayback.h"

#include "progression/TemplateRealization.h"

#include <algorithm>
#include <memory>

namespace zemtrio {

namespace {

// The playback is made on PartTest's services with seed 7 and reads the settings and the
// instrument from this fixture, so a test can alter them in place after it is made. Both are
// declared before it for that reason. What it plays is judged in two ways: by the bar and keys it
// reports, and by the messages the simulated keyboard received after a mark, which is an index
// into that list.
struct ProgressionPlaybackTest : PartTest {
  AppSettings settings;
  Instrument instrument = Instrument::piano;
  std::shared_ptr<ProgressionPlayback> playback =
      ProgressionPlayback::make(environment, services, {settings, instrument}, changed, alert, 7);

  // I vi IV V in C: one chord a bar, a bar two seconds at 120.
  static std::vector<ProgressionStep> fourChords() {
    return SuggestionEngine::realize({1, 6, 4, 5}, KeyState{"C", KeyMode::major, false});
  }
  // Gives 0 once unplug() has cleared the pointer. The counting methods below have no such check
  // and need a keyboard plugged in.
  std::size_t received() const { return keyboard ? keyboard->received().size() : 0; }
  // Note-ons and "all notes off" the keyboard received since `mark`.
  int noteOnsSince(std::size_t mark) const { return countSince(mark, 0x90); }
  // Controller 123 is MIDI's "all notes off".
  int allNotesOffSince(std::size_t mark) const { return countSince(mark, 0xB0, 123); }
  // The type is compared without its channel. A controller of -1 matches whatever the second byte
  // is, and note-ons with velocity 0 are not counted because they are releases.
  int countSince(std::size_t mark, int type, int controller = -1) const {
    const std::vector<VirtualMIDIDevice::Delivery> all = keyboard->received();
    return static_cast<int>(
        std::count_if(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end(), [&](const auto& d) {
          const auto& bytes = d.message.bytes;
          return (bytes[0] & 0xF0) == type && (controller < 0 || bytes[1] == controller) &&
                 (type != 0x90 || bytes[2] > 0);
        }));
  }
};

} // namespace

TEST_F(ProgressionPlaybackTest, ThePianoPlaysOnTheKeyboardAndReportsItsBarUntilStopped) {
  playback->setSteps(fourChords());
  const std::size_t mark = received();
  playback->start();
  EXPECT_TRUE(playback->isPlaying());
  wait(1);
  EXPECT_EQ(playback->playIndex(), 0);
  EXPECT_FALSE(playback->soundingMIDIs().empty()) << "the first chord's keys are down";
  // 3 s after the start. With bars of 2 s that is the middle of the second bar, index 1.
  wait(2);
  EXPECT_EQ(playback->playIndex(), 1);
  EXPECT_GT(noteOnsSince(mark), 0) << "through the MIDI transport";

  const std::size_t stopped = received();
  playback->stop(true);
  EXPECT_FALSE(playback->isPlaying());
  EXPECT_EQ(playback->playIndex(), 0);
  EXPECT_TRUE(playback->soundingMIDIs().empty());
  wait(0.1);
  EXPECT_GT(allNotesOffSince(stopped), 0) << "the panic follows the transport's halt";
  // Longer than a bar, so a run still going would have sent another chord and moved the index.
  wait(3);
  EXPECT_EQ(noteOnsSince(stopped), 0);
  EXPECT_EQ(playback->playIndex(), 0) << "what the halted run reported late is dropped";
  EXPECT_FALSE(alert.message());
}

TEST_F(ProgressionPlaybackTest, NewStepsStartItAgainAndEverythingElsePlaysOn) {
  playback->setSteps(fourChords());
  playback->toggle();
  // 0.5 s into the second bar. A run that starts again is then told from one that plays on by its
  // index, 0 against 1.
  wait(2.5);
  ASSERT_EQ(playback->playIndex(), 1);
  struct Change {
    const char* what;
    std::function<void()> make;
    int bar;
  };
  // The edits build on each other, so their order counts. The first four take 0.8 s in all, less
  // than what is left of the second bar, so the index stays at 1 unless the run starts again.
  const Change edits[] = {
      {"the tempo", [&] { playback->setBPM(90); }, 1},
      {"the key",
       [&] {
         playback->setKey({"A", KeyMode::minor, true});
       },
       1},
      {"solo and chords", [&] { playback->setChordsMode(true); }, 1},
      {"the settings",
       [&] {
         settings.playStyle = PianoPlayStyle::arpeggio;
         playback->update();
       },
       1},
      {"new steps",
       [&] {
         // Realized in the key as it now stands, the A minor set two edits before.
         playback->setSteps(SuggestionEngine::realize({1, 4}, playback->key()));
       },
       0},
  };
  for (const Change& change : edits) {
    SCOPED_TRACE(change.what);
    change.make();
    wait(0.2);
    EXPECT_TRUE(playback->isPlaying());
    EXPECT_EQ(playback->playIndex(), change.bar);
  }
  // With the 0.2 s waited after the last edit this makes 3 s, past the first bar of 4 x 60 / 90 =
  // 2.67 s. The run has to be in its second bar for the new melody's return to 0 to show.
  wait(2.8);
  ASSERT_EQ(playback->playIndex(), 1) << "a bar at 90 is 2.67 s";
  playback->newMelody(99);
  wait(0.2);
  EXPECT_EQ(playback->playIndex(), 0) << "a new melody starts again";
  EXPECT_EQ(playback->snapshot().seed, 99U);
  playback->toggle();
  EXPECT_FALSE(playback->isPlaying());
}

TEST_F(ProgressionPlaybackTest, NothingPlaysWithoutSteps) {
  playback->start();
  wait(0.5);
  EXPECT_FALSE(playback->isPlaying());
  // A start refused for want of steps is not announced either.
  EXPECT_EQ(changes, 0);
}

TEST_F(ProgressionPlaybackTest, APlaybackThatCannotBeHeardStopsAndSaysWhy) {
  // With the keyboard gone the playback has to go through the audio engine, the one that can fail
  // here.
  unplug();
  // The sound is fully prepared before the interruption, so it is the interruption that the start
  // meets, not samples still decoding.
  startSound();
  backend.device.beginInterruption();
  wait(0.1);
  playback->setSteps(fourChords());
  playback->start();
  EXPECT_TRUE(playback->isPlaying()) << "until the engine has answered";
  wait(1);
  EXPECT_FALSE(playback->isPlaying());
  EXPECT_EQ(alert.message(), NativeAudioEngine::outputUnavailable.localizedDescription());
}

TEST_F(ProgressionPlaybackTest, TheSnapshotIsTheProgressionAsItWouldSound) {
  struct Case {
    bool solo;
    bool chords;
    bool accompaniment;
    bool melody;
  };
  // The melody is there whenever chords mode is on. The accompaniment is missing only in chords
  // mode without solo, where the player supplies the chords.
  const Case cases[] = {
      {false, false, true, false},
      {true, false, true, false},
      {false, true, false, true},
      {true, true, true, true},
  };
  const std::vector<ProgressionStep> steps = fourChords();
  playback->setSteps(steps);
  // Changed after the playback was made and without update(), so the snapshot has to read both
  // when it is taken.
  settings.difficulty = Difficulty::advanced;
  instrument = Instrument::ukulele;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "solo " << c.solo << ", chords " << c.chords);
    playback->setSoloMode(c.solo);
    playback->setChordsMode(c.chords);
    const ProgressionPlaybackSnapshot snapshot = playback->snapshot();
    EXPECT_EQ(snapshot.accompaniment, c.accompaniment);
    EXPECT_EQ(snapshot.melody, c.melody);
    EXPECT_EQ(snapshot.steps, steps);
    EXPECT_EQ(snapshot.seed, 7U);
    EXPECT_EQ(snapshot.difficulty, Difficulty::advanced) << "the settings as they are now";
    EXPECT_EQ(snapshot.instrument, Instrument::ukulele);
  }
}

} // namespace zemtrio
