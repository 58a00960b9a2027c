// When the window stops being the active one, or the keyboard's cable comes out: everything that sounds stops,
// nothing made is lost, and no half-played gesture carries over.

#include "Story.h"

#include <numeric>
#include <set>

namespace zemtrio {

namespace {

// The channels run from 0 to 15 in rising order, which matches the sorted list without duplicates
// that the story's helper returns.
std::vector<int> everyChannel() {
  std::vector<int> channels(16);
  std::iota(channels.begin(), channels.end(), 0);
  return channels;
}

} // namespace

TEST(Stopping, LeavingTheWindowStopsTheProgressionAndSilencesEveryChannel) {
  Story story;
  story.model().applyTemplate(Story::libraryTemplate("axis"));
  story.model().toggleProgressionPlayback();
  story.wait(1);
  // The mark is taken before the window is left, so the panic itself is counted. It must reach all
  // channels, although the progression plays on just one of them.
  const std::size_t mark = story.keyboardMark();
  story.model().sceneBecameInactive();
  EXPECT_FALSE(story.model().isProgressionPlaying());
  story.wait(0.1);
  EXPECT_EQ(story.allNotesOffChannelsSince(mark), everyChannel()) << "a panic on all sixteen channels";
  const std::size_t after = story.keyboardMark();
  // Playback stopped at 1 s, so these three seconds cover the bar lines at 2 s and 4 s, where
  // leftover chords would sound.
  story.wait(3);
  EXPECT_TRUE(story.noteOnsSince(after).empty());
  EXPECT_EQ(story.chordNames(), (std::vector<std::string>{"C", "G", "Am", "F"})) << "the strip is kept";
}

TEST(Stopping, LeavingTheWindowStopsTheLoopButKeepsIt) {
  Story story;
  story.model().openLooper();
  const SavedLoop loop = story.recordCThenAm();
  ASSERT_EQ(story.looperPhase(), LooperTransportState::Phase::playing);
  story.model().sceneBecameInactive();
  EXPECT_EQ(story.looperPhase(), LooperTransportState::Phase::idle);
  ASSERT_TRUE(story.looper().currentLoop());
  EXPECT_EQ(story.looper().currentLoop()->id, loop.id);
  const std::size_t after = story.keyboardMark();
  // The recorded loop is two bars, four seconds long, so five seconds would include a full pass
  // from any point in it.
  story.wait(5);
  EXPECT_TRUE(story.noteOnsSince(after).empty()) << "the loop no longer plays on the keyboard";
}

TEST(Stopping, PullingTheCableClearsHeldNotesAndTheChordWaitingForItsRepeat) {
  Story story;
  story.model().updateSettings([](AppSettings& settings) { settings.listenEnabled = true; });
  story.model().selectLearnMode(LearnMode::progression);
  // A chord joins the strip only when it is played twice. This C waits for its repeat, and the
  // next one is pressed but not released, so the cable comes out with both a waiting chord and
  // held keys.
  story.playChord(Story::C);
  story.press(Story::C);
  story.session.unplug();
  EXPECT_TRUE(story.model().externalHeldMIDIs().empty());
  EXPECT_TRUE(story.model().listen().physicallyHeldMIDIs().empty());
  EXPECT_TRUE(story.model().progression().empty());

  story.session.plugKeyboard();
  // If the waiting C had survived, this one would complete the pair and the strip would hold a
  // chord. Only the second C after plugging in may add it.
  story.playChord(Story::C);
  EXPECT_TRUE(story.model().progression().empty()) << "a C from before the cable came out does not pair";
  story.playChord(Story::C);
  EXPECT_EQ(story.chordNames(), std::vector<std::string>{"C"});
}

TEST(Stopping, PullingTheCableLeavesTheLooperAndClosesTheLoopsList) {
  Story story;
  story.model().openLooper();
  ASSERT_EQ(story.model().workspace(), AppWorkspace::looper);
  story.recordCThenAm();
  story.model().setPresentedSheet(PresentedSheet::loops);
  // All that follows is checked without a wait, so unplugging must switch the workspace, close the
  // list and stop the loop within the call.
  story.session.unplug();
  EXPECT_EQ(story.model().workspace(), AppWorkspace::learn);
  EXPECT_FALSE(story.model().presentedSheet());
  EXPECT_EQ(story.looperPhase(), LooperTransportState::Phase::idle);
  EXPECT_TRUE(story.looper().currentLoop()) << "the take is kept";
}

TEST(Stopping, PluggingAKeyboardInOnlyStopsPlayback) {
  Story story;
  story.session.unplug();
  story.tap(Story::C);
  story.model().setPresentedSheet(PresentedSheet::saved);
  // Unlike pulling the cable out, this must leave the screen alone: the tapped notes, the open
  // sheet and the chord name all stay.
  story.session.plugKeyboard();
  EXPECT_EQ(story.model().selectedMIDIs(), (std::set<int>{60, 64, 67}));
  EXPECT_EQ(story.model().presentedSheet(), PresentedSheet::saved);
  EXPECT_EQ(story.shownChord(), "C");
}

} // namespace zemtrio
