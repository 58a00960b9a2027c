// The looper screen's keyboard dock: the notes the current loop sounds at its playhead, on unmuted layers only, as
// the playhead moves on, comes round again, and the loop is edited or replaced.

#include "Story.h"

#include "model/LooperScreen.h"

#include <gtest/gtest.h>

#include <set>

namespace zemtrio {

namespace {

TimedMIDIEvent event(double time, std::uint8_t status, std::uint8_t note, std::uint8_t velocity) {
  return {Uuid::random(), time, status, note, velocity};
}

// A base layer of C4 (0-1 s) then E4 on channel 2 (1-2 s), and a muted overdub of C5 from 0.5 s.
SavedLoop twoLayers() {
  SavedLoop loop;
  loop.id = Uuid::random();
  loop.duration = 4;
  loop.layers = {
      {Uuid::random(),
       "Base",
       {event(0.0, 0x90, 60, 90), event(1.0, 0x80, 60, 0), event(1.0, 0x91, 64, 90), event(2.0, 0x91, 64, 0)},
       false,
       true},
      {Uuid::random(), "Overdub 1", {event(0.5, 0x90, 72, 90)}, true, false}};
  return loop;
}

struct LooperScreenSounding : testing::Test {
  Story story;
  LooperScreen screen{story.model()};

  void load(const SavedLoop& loop) { story.looper().replaceCurrentLoop(loop); }
};

} // namespace

TEST_F(LooperScreenSounding, NotesOnAtOrBeforeThePlayheadWithoutTheirOffSound) {
  load(twoLayers());
  EXPECT_EQ(screen.soundingNotes(0.5), (std::set<int>{60}));
  EXPECT_EQ(screen.soundingNotes(1.0), (std::set<int>{64})) << "an off and an on at the playhead have both happened";
  EXPECT_EQ(screen.soundingNotes(2.5), (std::set<int>{}));
  story.looper().toggleMute(story.looper().currentLoop()->layers[1].id);
  EXPECT_EQ(screen.soundingNotes(0.5), (std::set<int>{60, 72})) << "the unmuted overdub sounds at once";
}

// Each playhead asked in turn, forwards, round the loop's end and backwards, reads as it would read alone.
TEST_F(LooperScreenSounding, EveryPlayheadReadsTheSameWhateverCameBefore) {
  load(twoLayers());
  const std::vector<std::pair<double, std::set<int>>> readings{
      {0.0, {60}}, {0.2, {60}}, {0.99, {60}}, {1.5, {64}}, {3.9, {}}, {0.1, {60}}, {1.0, {64}}, {-0.1, {}}, {2.0, {}}};
  for (const auto& [playhead, notes] : readings) EXPECT_EQ(screen.soundingNotes(playhead), notes) << playhead;
  LooperScreen fresh(story.model());
  for (const auto& [playhead, notes] : readings) EXPECT_EQ(fresh.soundingNotes(playhead), notes) << playhead;
}

// Switches at the same moment keep their layers' order: the overdub's note-on after the base's note-off of the same
// note; a note-on of velocity 0 lets go; a note is held per channel; other messages change nothing.
TEST_F(LooperScreenSounding, SwitchesAtOneMomentFollowTheLayersOrderAndEachChannel) {
  SavedLoop loop = twoLayers();
  loop.layers[0].events = {event(0.0, 0x90, 60, 90), event(0.5, 0xB0, 64, 127), event(1.0, 0x80, 60, 0),
                           event(1.2, 0x92, 60, 90), event(2.5, 0x92, 60, 0)};
  loop.layers[1] = {Uuid::random(), "Overdub 1", {event(1.0, 0x90, 60, 80), event(2.0, 0x90, 60, 0)}, false, false};
  load(loop);
  EXPECT_EQ(screen.soundingNotes(0.5), (std::set<int>{60}));
  EXPECT_EQ(screen.soundingNotes(1.0), (std::set<int>{60})) << "played again in the overdub";
  EXPECT_EQ(screen.soundingNotes(2.2), (std::set<int>{60})) << "channel 1 let go, channel 3 holds";
  EXPECT_EQ(screen.soundingNotes(2.5), (std::set<int>{}));
}

// The dock follows the loop the looper holds: another loaded in its place, an edit of it, or none.
TEST_F(LooperScreenSounding, AReplacedOrEditedLoopSoundsItsOwnNotes) {
  load(twoLayers());
  EXPECT_EQ(screen.soundingNotes(1.5), (std::set<int>{64}));
  SavedLoop other = twoLayers();
  other.layers[0].events = {event(0.0, 0x90, 48, 90), event(3.0, 0x80, 48, 0)};
  load(other);
  EXPECT_EQ(screen.soundingNotes(1.5), (std::set<int>{48}));
  story.looper().clearLoop();
  EXPECT_EQ(screen.soundingNotes(1.5), (std::set<int>{}));
  load(twoLayers());
  EXPECT_EQ(screen.soundingNotes(1.5), (std::set<int>{64}));
}

} // namespace zemtrio
