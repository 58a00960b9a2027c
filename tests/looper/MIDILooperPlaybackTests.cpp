// Loop playback and overdubs on the virtual clock: events sent once, ahead and time-stamped; pause and resume;
// overdub passes from a boundary; the finished pass kept through stops and edits.

#include "LooperTestFixture.h"

#include "loops/LoopTestSupport.h"

#include <algorithm>
#include <cmath>

namespace zemtrio {

namespace {

using Phase = LooperTransportState::Phase;
using namespace LoopTestSupport;

// A 4-second loop: C4 from 0 to 1 on channel 1, E4 from 2 to 3 on channel 3.
SavedLoop fourSecondLoop() {
  SavedLoop loop;
  loop.id = Uuid::random();
  loop.name = "Groove";
  loop.duration = 4;
  std::vector<TimedMIDIEvent> events;
  addNote(events, 60, 0, 1);
  // The second note is on another channel and has another velocity than the first, so a test that
  // compares bytes notices if playback rewrites either.
  events.push_back(event(2, 0x92, 64, 80));
  events.push_back(event(3, 0x82, 64, 0));
  loop.layers.push_back(layer(events));
  return loop;
}

} // namespace

TEST_F(LooperTest, PlaybackSendsEachEventOnceAheadOfItsTimeWithItsOwnBytes) {
  looper->replaceCurrentLoop(fourSecondLoop());
  const double begin = now();
  looper->playPauseTapped();
  EXPECT_EQ(phase(), Phase::playing);
  // Passes start at 0, 4 and 8 s, and the last event falls at 8 + 3 = 11 s. Stopping at 11.5 takes
  // in three whole passes, twelve events, and ends before the fourth begins at 12.
  clock.advance(11.5);
  std::vector<Sent> expected;
  for (int pass = 0; pass < 3; ++pass) {
    const double passStart = begin + 4 * pass;
    expected.push_back({passStart, {0x90, 60, 100}});
    expected.push_back({passStart + 1, {0x80, 60, 0}});
    expected.push_back({passStart + 2, {0x92, 64, 80}});
    expected.push_back({passStart + 3, {0x82, 64, 0}});
  }
  const std::vector<Sent> heard = sent();
  ASSERT_EQ(heard.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(heard[k].bytes, expected[k].bytes) << k;
    EXPECT_NEAR(heard[k].time, expected[k].time, 1e-6) << k << ": arrives at its stamp";
  }
}

TEST_F(LooperTest, PausingAndPlayingResumesWhereItStopped) {
  looper->replaceCurrentLoop(fourSecondLoop());
  looper->playPauseTapped();
  // 5.5 s is one pass of 4 s and 1.5 s of the next, hence the playhead of 1.5 after the pause.
  clock.advance(5.5);
  looper->playPauseTapped();
  EXPECT_EQ(phase(), Phase::idle);
  EXPECT_NEAR(looper->playhead(), 1.5, 1e-6);
  EXPECT_EQ(audio.instrumentStops, 2) << "loading and pausing silence the instruments";
  // A long wait while paused: if the position followed the clock instead of staying at 1.5, E4
  // would not come 0.5 s after the resume. The 0.6 s played then take in that note-on but not its
  // note-off, due at 1.5 s.
  clock.advance(10);
  const std::size_t before = sent().size();
  const double resumed = now();
  looper->playPauseTapped();
  clock.advance(0.6);
  const std::vector<Sent> heard = sent();
  ASSERT_EQ(heard.size(), before + 1);
  EXPECT_EQ(heard.back().bytes, (std::vector<int>{0x92, 64, 80}));
  EXPECT_NEAR(heard.back().time, resumed + 0.5, 1e-6) << "E4 at 2 s, half a second after 1.5";
}

TEST_F(LooperTest, ThePlayheadIsPublishedAtMostSixtyTimesASecond) {
  looper->replaceCurrentLoop(fourSecondLoop());
  int changes = 0;
  const auto subscription = looper->changed().subscribe([&] { ++changes; });
  looper->playPauseTapped();
  // Drops the changes published by the tap itself. Over the next second the upper bound allows 60
  // and one at the edge; the lower one shows that the playhead does keep being published.
  changes = 0;
  clock.advance(1);
  EXPECT_GE(changes, 55);
  EXPECT_LE(changes, 61);
}

TEST_F(LooperTest, AnOverdubIsOnePassFromTheNextBoundary) {
  looper->replaceCurrentLoop(fourSecondLoop());
  const double begin = now();
  looper->playPauseTapped();
  // 8.3 s lies in the third pass, which runs from 8 to 12, so the overdub waits for 12 and records
  // until 16. A note at 13.5 is thus stored at 1.5.
  advanceTo(begin + 8.3);
  looper->overdubTapped();
  EXPECT_EQ(phase(), Phase::overdubArmed);
  advanceTo(begin + 11.9);
  play(0x90, 70, 90); // before the boundary: not recorded
  advanceTo(begin + 12.0005);
  EXPECT_EQ(phase(), Phase::overdubbing);
  advanceTo(begin + 13.5);
  play(0x91, 72, 90);
  advanceTo(begin + 14);
  play(0x91, 76, 90);
  play(0x81, 72, 0);
  advanceTo(begin + 15.5);
  play(0xB1, 64, 100);
  advanceTo(begin + 16.1);
  EXPECT_EQ(phase(), Phase::playing);
  const SavedLoop loop = *looper->currentLoop();
  ASSERT_EQ(loop.layers.size(), 2U);
  const LoopLayer& overdub = loop.layers[1];
  EXPECT_EQ(overdub.name, "Overdub 1");
  EXPECT_FALSE(overdub.isBase);
  // Four events were played: two note-ons, one note-off and the pedal at 3.5. The other two are
  // the closing note-off for 76 and the pedal-off, both put at 4.
  ASSERT_EQ(overdub.events.size(), 6U);
  EXPECT_NEAR(overdub.events[0].time, 1.5, 1e-6);
  EXPECT_EQ(overdub.events[0].status, 0x91);
  EXPECT_NEAR(overdub.events[1].time, 2, 1e-6);
  // Still held at the end: note-off and pedal-off at the loop's end.
  EXPECT_EQ(overdub.events[4].status, 0x81);
  EXPECT_EQ(overdub.events[4].data1, 76);
  EXPECT_EQ(overdub.events[4].time, 4);
  EXPECT_EQ(overdub.events[5].status, 0xB1);
  EXPECT_EQ(overdub.events[5].time, 4);
  // The capture is told the loop's length, not the time at which the pass was noticed to have
  // ended.
  EXPECT_EQ(audio.finishedDurations, (std::vector<double>{4}));

  // The next pass plays the overdub with the base.
  const std::size_t before = sent().size();
  advanceTo(begin + 17.6);
  const std::vector<Sent> heard = sent();
  ASSERT_GE(heard.size(), before + 2);
  EXPECT_EQ(heard[before + 1].bytes, (std::vector<int>{0x91, 72, 90}));
  EXPECT_NEAR(heard[before + 1].time, begin + 17.5, 1e-6);
}

TEST_F(LooperTest, APassWithNothingPlayedOrCancelledAddsNoLayer) {
  looper->replaceCurrentLoop(fourSecondLoop());
  looper->playPauseTapped();
  looper->overdubTapped();
  // Armed at the very start of the loop, the pass runs from 4 to 8 s and is over by 8.1.
  clock.advance(8.1);
  EXPECT_EQ(phase(), Phase::playing);
  EXPECT_EQ(looper->currentLoop()->layers.size(), 1U);

  // Armed at 8.1 s, this pass starts at 12 and is cancelled at 12.6 with a note already in it. The
  // 8 s that follow go well past its end at 16, so a pass that was merely hidden would still show
  // up as a layer.
  looper->overdubTapped();
  clock.advance(4.5);
  play(0x90, 72, 90);
  EXPECT_EQ(phase(), Phase::overdubbing);
  looper->cancelOverdub();
  EXPECT_EQ(phase(), Phase::playing);
  clock.advance(8);
  EXPECT_EQ(looper->currentLoop()->layers.size(), 1U);
  EXPECT_EQ(audio.calls.back(), "cancel");
}

// The four-second loop plays; an overdub pass with one note is played and finished, its audio still processing.
void LooperTest::finishAnOverdubPass() {
  looper->replaceCurrentLoop(fourSecondLoop());
  // Must be set before the pass ends: the fake decides when a capture finishes whether to keep its
  // completion. The pass runs from 4 to 8 s with a note at 4.5, and this returns at 8.5 with the
  // completion held.
  audio.holdCaptures = true;
  looper->playPauseTapped();
  looper->overdubTapped();
  clock.advance(4.5);
  play(0x90, 72, 90);
  clock.advance(4);
}

TEST_F(LooperTest, AFinishedOverdubJoinsTheLoopAsItIsWhenItsAudioIsDone) {
  finishAnOverdubPass();
  EXPECT_EQ(phase(), Phase::playing);
  // Meanwhile the user mutes the base, renames... and stops.
  const Uuid base = looper->currentLoop()->layers[0].id;
  looper->toggleMute(base);
  looper->stopPlayback();
  // Runs the held completion right here, not through the main queue, so the loop can be checked
  // without moving the clock.
  audio.releaseCaptures();
  const SavedLoop loop = *looper->currentLoop();
  ASSERT_EQ(loop.layers.size(), 2U) << "the pass is kept after the stop";
  EXPECT_TRUE(loop.layers[0].muted) << "the mute made meanwhile stays";
  EXPECT_EQ(phase(), Phase::idle);
}

TEST_F(LooperTest, AStopWhileOverdubbingDropsOnlyThatPass) {
  looper->replaceCurrentLoop(fourSecondLoop());
  looper->playPauseTapped();
  looper->overdubTapped();
  clock.advance(4.5);
  play(0x90, 72, 90);
  looper->stopPlayback();
  clock.advance(8);
  EXPECT_EQ(phase(), Phase::idle);
  EXPECT_EQ(looper->currentLoop()->layers.size(), 1U);
  EXPECT_EQ(audio.calls.back(), "cancel");
}

TEST_F(LooperTest, AnOverdubOfALoopThatWasReplacedIsDropped) {
  finishAnOverdubPass();
  // Same notes as the first loop but a new random id: the late overdub must not join it, however
  // alike the two are.
  const SavedLoop other = fourSecondLoop();
  looper->replaceCurrentLoop(other);
  audio.releaseCaptures();
  EXPECT_EQ(*looper->currentLoop(), other);
}

TEST_F(LooperTest, EditsThatChangeWhatMIDIPlaybackSendsSilenceTheKeyboard) {
  looper->replaceCurrentLoop(fourSecondLoop());
  looper->playPauseTapped();
  clock.advance(0.5);
  const Uuid base = looper->currentLoop()->layers[0].id;
  struct Edit {
    const char* name;
    std::function<void()> apply;
  };
  // The order matters: each edit starts from the state the one before left. Apply needs the open
  // preview, and undo needs something applied.
  const std::vector<Edit> edits = {
      {"mute", [&] { looper->toggleMute(base); }},
      {"unmute", [&] { looper->toggleMute(base); }},
      {"preview", [&] { looper->previewQuantization(1); }},
      {"apply", [&] { looper->applyQuantization(); }},
      {"undo quantization", [&] { looper->undoQuantization(); }},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    const int before = panics();
    edit.apply();
    // A little time for what is queued on the virtual clock to reach the keyboard. Exactly one
    // more panic is expected, so silencing twice for one edit fails as well.
    clock.advance(0.01);
    EXPECT_EQ(panics(), before + 1);
  }
}

TEST_F(LooperTest, AQuantizationPreviewIsWhatPlaysWhileItIsOpen) {
  SavedLoop loop = fourSecondLoop();
  // The nearest grid line to 0.04 is 0, so the preview moves this note-on from 4.04 to 4 s in the
  // second pass. The first pass plays it before the preview opens, which is why the search below
  // skips the first second.
  loop.layers[0].events[0].time = 0.04; // C4 a little late: a sixteenth at 120 is 0.125 s
  looper->replaceCurrentLoop(loop);
  const double begin = now();
  looper->playPauseTapped();
  clock.advance(0.5);
  looper->previewQuantization(1);
  clock.advance(4);
  const std::vector<Sent> heard = sent();
  const auto secondPassC4 = std::ranges::find_if(heard, [&](const Sent& message) {
    return message.bytes == std::vector<int>{0x90, 60, 100} && message.time > begin + 1;
  });
  ASSERT_NE(secondPassC4, heard.end());
  EXPECT_NEAR(secondPassC4->time, begin + 4, 1e-6) << "on the grid in the next pass";
  EXPECT_EQ(looper->currentLoop()->layers, loop.layers) << "the loop itself is unchanged until applied";
}

TEST_F(LooperTest, AMutedLayerIsLeftOutFromTheNextTick) {
  looper->replaceCurrentLoop(fourSecondLoop());
  looper->playPauseTapped();
  clock.advance(0.5);
  // C4 has been sounding since 0 and its note-off is due at 1 s. Even that is no longer sent: the
  // panic that comes with a mute ends the note.
  looper->toggleMute(looper->currentLoop()->layers[0].id);
  const std::size_t before = sent().size();
  clock.advance(8);
  EXPECT_EQ(sent().size(), before);
  EXPECT_EQ(phase(), Phase::playing);
}

TEST_F(LooperTest, AKeyboardPickedWhileTheLoopPlaysTakesTheRestOfIt) {
  looper->replaceCurrentLoop(fourSecondLoop());
  const double begin = now();
  looper->playPauseTapped();
  advanceTo(begin + 1.5);
  // Both keyboards stay plugged in, so the second goes straight to the platform: the fixture's
  // plug() would unplug the first. At 1.5 s no note is held, since C4 ended at 1 and E4 starts at
  // 2.
  VirtualMIDIDevice& first = *keyboard;
  VirtualMIDIDevice& second = platform->plug(VirtualMIDIDevice::keyboard("Stage Piano"));
  midi->setPreferredUniqueID(second.destination()->ownerUniqueID);
  midi->refreshEndpoints();
  advanceTo(begin + 1.6);
  ASSERT_EQ(midi->connectedDevice()->name, "Stage Piano");
  advanceTo(begin + 4.5);

  for (const VirtualMIDIDevice::Delivery& delivery : first.received()) {
    if (HostClock::seconds(delivery.hostTime) > begin + 1.5) {
      EXPECT_EQ(delivery.message.bytes[0] & 0xF0, 0xB0) << "only the panic reaches the keyboard left";
    }
  }
  // sent() reads whichever device this points to. From here it tells what the newly picked
  // keyboard received: the rest of the first pass and the C4 that opens the second, at 4 s.
  keyboard = &second;
  const std::vector<Sent> expected = {
      {begin + 2, {0x92, 64, 80}}, {begin + 3, {0x82, 64, 0}}, {begin + 4, {0x90, 60, 100}}};
  const std::vector<Sent> heard = sent();
  ASSERT_EQ(heard.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(heard[k].bytes, expected[k].bytes) << k;
    EXPECT_NEAR(heard[k].time, expected[k].time, 1e-6) << k;
  }
}

} // namespace zemtrio
