// The looper's MIDI while its main thread is stalled for 250 ms (as a slow window stalls it) and its sending queue
// goes on: no loop note and no click is late or lost, in a pass, across the loop's end and through an overdub pass;
// what the main thread does after the stall still takes effect.

#include "LooperTestFixture.h"
#include "StallingExecutor.h"

#include "loops/LoopTestSupport.h"

#include <functional>
#include <vector>

namespace zemtrio {

namespace {

using Phase = LooperTransportState::Phase;
using namespace LoopTestSupport;

constexpr double stall = 0.25;

// A 2-second loop: C4 from 0 to 0.5 on channel 1, E4 from 1 to 1.9 on channel 2.
SavedLoop twoSecondLoop() {
  SavedLoop loop;
  loop.id = Uuid::random();
  loop.duration = 2;
  std::vector<TimedMIDIEvent> events;
  addNote(events, 60, 0, 0.5);
  events.push_back(event(1, 0x91, 64, 80));
  events.push_back(event(1.9, 0x81, 64, 0));
  loop.layers.push_back(layer(events));
  return loop;
}

// What the loop sends in passes `first` to `last`, for a run that began at `begin`.
std::vector<LooperTest::Sent> passes(double begin, int first, int last) {
  std::vector<LooperTest::Sent> sent;
  for (int pass = first; pass <= last; ++pass) {
    const double start = begin + 2 * pass;
    sent.push_back({start, {0x90, 60, 100}});
    sent.push_back({start + 0.5, {0x80, 60, 0}});
    sent.push_back({start + 1, {0x91, 64, 80}});
    sent.push_back({start + 1.9, {0x81, 64, 0}});
  }
  return sent;
}

} // namespace

// The looper on a main thread that can stall; the MIDI service, the keyboard and the sending queue never do.
struct StalledMainTest : LooperTest {
  StallingExecutor stallingMain{main};
  FakeLoopAudio stallingAudio{stallingMain, clock};

  void SetUp() override {
    LooperTest::SetUp();
    looper = MIDILooper::make(*midi, stallingAudio, stallingMain, scheduling, clock);
  }
  // The looper goes before the executor and the engine it was given.
  void TearDown() override { looper.reset(); }

  // The main thread runs nothing from `from` for 250 ms; `during` runs meanwhile at the times it gives.
  void stallMain(double from, const std::function<void()>& during = {}) {
    advanceTo(from);
    stallingMain.stall();
    if (during) during();
    advanceTo(from + stall);
    stallingMain.resume();
  }

  // A message of the keyboard at `seconds`, waiting for the main thread as the application's messages do.
  void playOnMain(double seconds, int status, int data1, int data2) {
    advanceTo(seconds);
    stallingMain.post([this, message = MIDIMessage{clock.nowHostTime(), static_cast<std::uint8_t>(status),
                                                   static_cast<std::uint8_t>(data1),
                                                   static_cast<std::uint8_t>(data2)}] { looper->receive(message); });
  }

  void expectOnTime(const std::vector<Sent>& expected) const {
    const std::vector<Sent> heard = sent();
    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      EXPECT_EQ(heard[k].bytes, expected[k].bytes) << k;
      EXPECT_NEAR(heard[k].time, expected[k].time, 1e-6) << k;
    }
  }
};

TEST_F(StalledMainTest, LoopNotesKeepTheirTimeInAPassAndAcrossTheLoopsEnd) {
  looper->replaceCurrentLoop(twoSecondLoop());
  const double begin = now();
  looper->playPauseTapped();
  struct Case {
    const char* name;
    double from; // into the run
  };
  for (const Case& stalled : {Case{"over a note-on", 0.9}, Case{"over the loop's end", 1.8},
                              Case{"over a note-off", 2.4}, Case{"over the end again", 3.8}}) {
    SCOPED_TRACE(stalled.name);
    stallMain(begin + stalled.from);
  }
  advanceTo(begin + 5.95);
  expectOnTime(passes(begin, 0, 2));

  // After a stall the main thread's edits take effect at once: muting the only layer silences the loop.
  stallMain(begin + 6.1);
  EXPECT_EQ(phase(), Phase::playing);
  looper->toggleMute(looper->currentLoop()->layers[0].id);
  advanceTo(begin + 10);
  const std::vector<Sent> played = passes(begin, 0, 3);
  expectOnTime({played.begin(), played.begin() + 13});
}

TEST_F(StalledMainTest, ClicksKeepTheirTimeAndTheCountInCatchesUp) {
  const double begin = now();
  looper->recordTapped(); // a bar of count-in at 120, clicks every half second on the keyboard
  stallMain(begin + 0.4);
  EXPECT_EQ(looper->transport(), LooperTransportState::countingIn(3));
  stallMain(begin + 1.9); // over the downbeat that arms the recording
  EXPECT_EQ(phase(), Phase::armed);
  advanceTo(begin + 3.1);
  std::vector<Sent> clicks;
  for (int beat = 0; beat <= 6; ++beat) {
    const int note = beat % 4 == 0 ? 96 : 91;
    clicks.push_back({begin + 0.5 * beat, {0x9F, note, beat % 4 == 0 ? 52 : 34}});
    clicks.push_back({begin + 0.5 * beat + 0.045, {0x8F, note, 0}});
  }
  expectOnTime(clicks);
  EXPECT_TRUE(stallingAudio.clicks.empty()) << "the keyboard played every click";

  looper->recordTapped();
  advanceTo(begin + 5);
  expectOnTime(clicks);
  EXPECT_EQ(phase(), Phase::idle);
}

// While the keyboard's audio is recorded the engine plays the clicks: each is handed over ahead of its time, so
// the stalls of the main thread move none; a stop drops those handed over that have not sounded.
TEST_F(StalledMainTest, TheEnginesClicksKeepTheirTime) {
  stallingAudio.usbInput = true;
  const double begin = now();
  looper->recordTapped();
  for (double from : {0.4, 1.2, 1.9}) stallMain(begin + from);
  advanceTo(begin + 2.6);
  std::vector<FakeLoopAudio::Click> expected;
  for (int beat = 0; beat <= 5; ++beat) expected.push_back({begin + 0.5 * beat, beat % 4 == 0});
  EXPECT_EQ(stallingAudio.sounded(), expected);
  EXPECT_TRUE(sent().empty()) << "a click on the keyboard would be in the recorded audio";

  advanceTo(begin + 2.8); // the click at 3.0 is handed over
  looper->recordTapped();
  advanceTo(begin + 5);
  EXPECT_EQ(stallingAudio.clicks, expected) << "nothing handed over sounds after the stop";
}

TEST_F(StalledMainTest, AnOverdubPassThroughStallsIsRecordedWhereItWasPlayedAndPlaysOnTime) {
  looper->replaceCurrentLoop(twoSecondLoop());
  const double begin = now();
  looper->playPauseTapped();
  advanceTo(begin + 0.3);
  looper->overdubTapped();
  // Over the pass's first boundary, a short G4 is played while the main thread is stalled.
  stallMain(begin + 1.9, [&] {
    playOnMain(begin + 2.05, 0x92, 67, 90);
    playOnMain(begin + 2.1, 0x82, 67, 0);
  });
  EXPECT_EQ(phase(), Phase::overdubbing);
  stallMain(begin + 3.9); // over the pass's end
  clock.advance(0);
  EXPECT_EQ(phase(), Phase::playing);
  const SavedLoop loop = *looper->currentLoop();
  ASSERT_EQ(loop.layers.size(), 2U);
  ASSERT_EQ(loop.layers[1].events.size(), 2U);
  EXPECT_NEAR(loop.layers[1].events[0].time, 0.05, 1e-6);
  EXPECT_NEAR(loop.layers[1].events[1].time, 0.1, 1e-6);

  advanceTo(begin + 7.95);
  std::vector<Sent> expected = passes(begin, 0, 3);
  // The layer joined after its first notes' time in the pass that followed the overdub: it sounds from the next.
  expected.insert(expected.begin() + 13, {{begin + 6.05, {0x92, 67, 90}}, {begin + 6.1, {0x82, 67, 0}}});
  expectOnTime(expected);
}

} // namespace zemtrio
