// The looper from the app: opening it, a take with count-in from the keyboard, overdub and undo, quantizing,
// saving and reopening, exporting, a progression from the loop's chords, and loading over an unsaved take.

#include "Story.h"

#include "platform/TemporaryDirectory.h"
#include "store/ExportFileName.h"
#include "store/StoreFiles.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace zemtrio {

namespace {

using Phase = LooperTransportState::Phase;
using Names = std::vector<std::string>;

// The names keep the segments' order, so comparing the list checks the order of the chords as well
// as which were found.
Names segmentNames(const SavedLoop& loop) {
  Names names;
  for (const AnalyzedChordSegment& segment : loop.chordSegments) names.push_back(segment.name);
  return names;
}

// The times of the note-ons of `note` in the base layer.
std::vector<double> noteOnTimes(const SavedLoop& loop, int note) {
  // at(0) throws on a loop without layers, so the test fails there instead of reading past the
  // end.
  std::vector<double> times;
  // The mask drops the channel, so a note-on counts on whichever channel it came. A note-on with
  // velocity 0 is a release in MIDI and is left out.
  for (const TimedMIDIEvent& event : loop.layers.at(0).events)
    if ((event.status & 0xF0) == 0x90 && event.data1 == note && event.data2 > 0) times.push_back(event.time);
  return times;
}

} // namespace

TEST(Looping, TheLooperOpensOnlyWithAKeyboardThatCanSend) {
  Story story;
  // Three situations in turn: no keyboard, a device that cannot send, and a real keyboard. Only
  // the last may change the workspace.
  story.session.unplug();
  story.model().openLooper();
  EXPECT_EQ(story.model().workspace(), AppWorkspace::learn) << "no keyboard";
  story.session.plug(VirtualMIDIDevice::outputOnly("Sound Module"));
  story.model().openLooper();
  EXPECT_EQ(story.model().workspace(), AppWorkspace::learn) << "a device that only receives";

  story.session.plugKeyboard();
  // A playing progression and an open mode selector are set up first, so that the checks after
  // opening show the looper closing both.
  story.model().applyTemplate(Story::libraryTemplate("axis"));
  story.model().toggleProgressionPlayback();
  story.model().toggleChordModeSelector();
  story.wait(0.5);
  story.model().openLooper();
  EXPECT_EQ(story.model().workspace(), AppWorkspace::looper);
  EXPECT_FALSE(story.model().isProgressionPlaying()) << "the progression stops";
  EXPECT_FALSE(story.model().showingChordModeSelector());

  story.model().toggleChordModeSelector();
  EXPECT_EQ(story.model().workspace(), AppWorkspace::learn) << "the mode selector leads back";
}

TEST(Looping, ATakeBeginsAfterABarOfCountInAndItsChordsAreNamed) {
  Story story;
  story.model().openLooper();
  // Taken before the tap, so that the first click, which comes with the tap itself, is counted.
  const std::size_t mark = story.keyboardMark();
  const double tapped = story.now();
  story.looper().recordTapped();
  EXPECT_EQ(story.looper().transport(), LooperTransportState::countingIn(4));
  // At 120 bpm the clicks fall at 0, 0.5, 1 and 1.5 s and the next downbeat at 2 s. Stopping at
  // 1.9 s is late enough for all four and too early for the looper to be armed.
  story.wait(1.9);
  std::vector<double> clicks;
  // 0x9F is a note-on, 0x90, with channel number 15 in its low half, which is channel 16 counted
  // from one. Other notes sent to the keyboard are passed over.
  for (const Story::Sent& sent : story.noteOnsSince(mark))
    if (sent.bytes[0] == 0x9F) clicks.push_back(sent.time - tapped);
  ASSERT_EQ(clicks.size(), 4U) << "four clicks on the keyboard's channel 16";
  for (std::size_t k = 0; k < clicks.size(); ++k) EXPECT_NEAR(clicks[k], 0.5 * static_cast<double>(k), 0.01) << k;
  // From 1.9 s this allows until 2.1 s, enough to cross the downbeat at 2 s.
  ASSERT_TRUE(story.waitUntil([&story] { return story.looperPhase() == Phase::armed; }, 0.2));
  EXPECT_NEAR(story.now() - tapped, 2, 0.011) << "armed on the next downbeat";
  story.wait(1);
  EXPECT_EQ(story.looperPhase(), Phase::armed) << "waiting for the first note";

  const SavedLoop loop = story.playCThenAmAndStop();
  ASSERT_EQ(loop.layers.size(), 1U);
  EXPECT_TRUE(loop.layers[0].isBase);
  // 67 is the G of the C chord and is not in Am, so it is struck once. Its time is exactly 0
  // although the looper had been armed for a second, because times count from the first note and
  // not from the arming.
  EXPECT_EQ(noteOnTimes(loop, 67), std::vector<double>{0}) << "the first note is the loop's start";
  EXPECT_NEAR(loop.duration, 4, 1e-6) << "to the last release";
  EXPECT_EQ(segmentNames(loop), (Names{"C", "Am"}));
  EXPECT_EQ(loop.bpm, 120);
  EXPECT_TRUE(story.model().hasUnsavedLoop());
  EXPECT_TRUE(story.model().savedLoops().empty()) << "nothing is saved by itself";
}

TEST(Looping, ChordsPlayedIntoTheLooperNeverJoinTheProgression) {
  Story story;
  // In this mode a chord played twice joins the progression, so the repeated chords below would be
  // added if the looper let them through.
  story.model().selectLearnMode(LearnMode::progression);
  story.model().openLooper();
  story.looper().setCountInEnabled(false);
  story.looper().recordTapped();
  story.wait(0.1);
  // Four times over, well beyond the repeat that would add the chord.
  for (int k = 0; k < 4; ++k) story.playChord(Story::C, 0.5);
  story.looper().recordTapped();
  story.wait(0.5);
  ASSERT_TRUE(story.looper().currentLoop());
  EXPECT_TRUE(story.model().progression().empty());
  // The second record tap ended the take and the loop is now playing. Two G chords are again
  // enough of a repeat to be added, so this covers playing along as well as recording.
  for (int k = 0; k < 2; ++k) story.playChord(Story::G, 0.5); // over the loop as it plays
  EXPECT_TRUE(story.model().progression().empty());
}

TEST(Looping, AnOverdubJoinsAtTheLoopsEndAndUndoTakesItAway) {
  Story story;
  story.model().openLooper();
  story.recordCThenAm();
  // The tap only arms the overdub. It begins when the loop comes round to its start.
  story.looper().overdubTapped();
  EXPECT_EQ(story.looperPhase(), Phase::overdubArmed);
  // The loop lasts 4 s, so its end is at most that far away, and 4.5 s leaves a margin.
  ASSERT_TRUE(story.waitUntil([&story] { return story.looperPhase() == Phase::overdubbing; }, 4.5));
  story.wait(0.5);
  story.press({76});
  story.wait(0.5);
  story.release({76});
  // No second tap is made: the overdub ends by itself when the loop comes round again. The note
  // took the first second of the pass, so about 3 s remain and 4 s is enough.
  ASSERT_TRUE(story.waitUntil([&story] { return story.looperPhase() == Phase::playing; }, 4));
  story.wait(0.1);
  // A copy, to be filled again after the undo, since the looper's own loop changes then.
  SavedLoop loop = *story.looper().currentLoop();
  ASSERT_EQ(loop.layers.size(), 2U);
  EXPECT_EQ(loop.layers[1].name, "Overdub 1");
  EXPECT_FALSE(loop.layers[1].isBase);
  // One note gives two events, its note-on and its note-off.
  EXPECT_EQ(loop.layers[1].events.size(), 2U) << "the note played over the loop";

  story.looper().undoLastOverdub();
  loop = *story.looper().currentLoop();
  ASSERT_EQ(loop.layers.size(), 1U);
  EXPECT_TRUE(loop.layers[0].isBase);
}

TEST(Looping, QuantizingPullsALateChordOntoTheBeatAndCanBeUndone) {
  Story story;
  story.model().openLooper();
  const SavedLoop recorded = story.recordCThenAm();
  // 57 is the A that only the Am chord has, so its single note-on marks where that chord was
  // struck.
  ASSERT_EQ(noteOnTimes(recorded, 57).size(), 1U);
  // The second chord comes 0.06 s late. Beats at 120 bpm are 0.5 s apart, so the nearest is at 2.0
  // s, and that is where quantizing must put it.
  EXPECT_NEAR(noteOnTimes(recorded, 57)[0], 2.06, 1e-6);

  story.looper().previewQuantization(1.0);
  EXPECT_TRUE(story.looper().quantizationPreview());
  EXPECT_EQ(story.looper().currentLoop()->layers, recorded.layers) << "a preview changes nothing yet";
  story.looper().applyQuantization();
  EXPECT_NEAR(noteOnTimes(*story.looper().currentLoop(), 57)[0], 2.0, 1e-6);
  EXPECT_TRUE(story.looper().canUndoQuantization());
  story.looper().undoQuantization();
  // Whole layers are compared, not only the A, so the undo has to bring back every event as it was
  // recorded.
  EXPECT_EQ(story.looper().currentLoop()->layers, recorded.layers);
}

TEST(Looping, ASavedLoopIsThereWhenTheAppIsOpenedAgain) {
  Story story;
  story.model().openLooper();
  story.recordCThenAm();
  story.model().saveCurrentLoop("  Groove  ");
  ASSERT_EQ(story.model().savedLoops().size(), 1U);
  EXPECT_EQ(story.model().savedLoops()[0].name, "  Groove  ") << "the name as typed";
  EXPECT_EQ(story.looper().currentLoop()->name, "  Groove  ") << "the looper shows the new name";
  EXPECT_FALSE(story.model().hasUnsavedLoop());
  // A blank name and no name at all both save over the entry already there and leave its name
  // alone.
  story.model().saveCurrentLoop("   ");
  story.model().saveCurrentLoop(std::nullopt);
  ASSERT_EQ(story.model().savedLoops().size(), 1U) << "saving again replaces it";
  EXPECT_EQ(story.model().savedLoops()[0].name, "  Groove  ") << "a blank name keeps the name";
  // A copy, because the restart and the deletion below both replace what the model's list held.
  const SavedLoop saved = story.model().savedLoops()[0];
  // Saving to disk happens on a queue that runs only as the clock moves. Without this wait the
  // restart could come before the file is written.
  story.wait(0.2);

  story.restart();
  ASSERT_EQ(story.model().savedLoops().size(), 1U);
  const SavedLoop& reopened = story.model().savedLoops()[0];
  EXPECT_EQ(reopened.id, saved.id);
  EXPECT_EQ(reopened.name, saved.name);
  EXPECT_EQ(reopened.layers, saved.layers);
  EXPECT_EQ(reopened.chordSegments, saved.chordSegments);
  // The duration has been written to the file and read back, so it is compared within a tolerance.
  EXPECT_NEAR(reopened.duration, saved.duration, 1e-9);

  story.model().loadLoop(reopened);
  EXPECT_FALSE(story.model().loopAwaitingConfirmation()) << "the looper held nothing to lose";
  EXPECT_EQ(story.model().workspace(), AppWorkspace::looper);
  ASSERT_TRUE(story.looper().currentLoop());
  EXPECT_EQ(story.looper().currentLoop()->id, saved.id);
  EXPECT_EQ(story.looperPhase(), Phase::idle) << "a loaded loop waits for Play";

  // The id comes from the copy, so it stays valid while the list loses its entry.
  story.model().deleteLoop(saved.id);
  EXPECT_TRUE(story.model().savedLoops().empty());
  EXPECT_FALSE(story.looper().currentLoop()) << "deleting the loop on the looper clears it";
  story.wait(0.2);
  // The second restart shows that the deletion reached the disk and not only the list in memory.
  story.restart();
  EXPECT_TRUE(story.model().savedLoops().empty());
}

// The loops file written behind the app's back: the copy it cannot save over that is not listed as saved.
TEST(Looping, ACopyTheStoreRefusesIsNotListed) {
  // The test owns the folder so that it can open the same files beside the app. Declared before
  // the story, it also outlives it.
  TemporaryDirectory folder;
  Story story(Story::onFolder(folder.path()));
  story.model().openLooper();
  story.recordCThenAm();
  story.model().saveCurrentLoop("Groove");
  // The app's own save must be on disk first, or it could still be pending when the file is
  // changed below.
  story.wait(0.2);
  SavedLoop theirs = story.model().savedLoops().at(0);
  theirs.name = "Edited elsewhere";
  // Writes to the folder directly, so the app is not told that its file has changed.
  StoreFiles(folder.path()).saveLoops({theirs});

  story.model().duplicateLoop(story.model().savedLoops().at(0));
  // The refusal comes back only after the store's queue has run, so the list and the alert are
  // read after it.
  story.wait(0.5);
  ASSERT_EQ(story.model().savedLoops().size(), 1U);
  EXPECT_EQ(story.model().savedLoops()[0].name, "Groove");
  ASSERT_TRUE(story.model().errorMessage());
  EXPECT_NE(story.model().errorMessage()->find("changed loops.json"), std::string::npos) << *story.model().errorMessage();
  EXPECT_EQ(StoreFiles(folder.path()).loadLoops().value.at(0).name, "Edited elsewhere") << "their file is kept";
}

TEST(Looping, AnExportedLoopIsAStandardMIDIFileReadyToShare) {
  Story story;
  story.model().openLooper();
  story.recordCThenAm();
  story.model().saveCurrentLoop("Groove");
  story.model().exportLoop(story.model().savedLoops()[0]);
  // The file is written as the clock moves, so the URL is not expected straight after the call.
  story.wait(0.2);
  ASSERT_TRUE(story.model().exportURL());
  const std::filesystem::path file = *story.model().exportURL();
  EXPECT_EQ(file.filename().string(), ExportFileName::forLoopName("Groove"));
  EXPECT_EQ(file.extension(), ".mid");
  ASSERT_TRUE(std::filesystem::exists(file));
  std::ifstream in(file, std::ios::binary);
  // A Standard MIDI File opens with the four letters of its header chunk, MThd. Only these are
  // read here, not the tracks.
  std::string header(4, '\0');
  in.read(header.data(), 4);
  EXPECT_EQ(header, "MThd");
  EXPECT_FALSE(story.model().errorMessage());
  story.model().dismissExport();
  EXPECT_FALSE(story.model().exportURL());
}

TEST(Looping, ALoopsChordsBecomeASavedProgression) {
  Story story;
  story.model().openLooper();
  story.recordCThenAm();
  story.model().saveCurrentLoop("Groove");
  story.model().createProgressionFromCurrentLoop();
  ASSERT_EQ(story.model().savedProgressions().size(), 1U);
  EXPECT_EQ(story.model().notice().text(), "Saved as the progression \u201CGroove\u201D") << "it is said";
  const SavedProgression made = story.model().savedProgressions()[0];
  EXPECT_EQ(made.name, "Groove");
  EXPECT_EQ(made.tonic, "C");
  EXPECT_EQ(made.mode, KeyMode::major);
  // One step for each of the loop's two chord segments.
  ASSERT_EQ(made.steps.size(), 2U);
  EXPECT_EQ(made.steps[0].name, "C");
  EXPECT_EQ(made.steps[1].name, "Am");
  EXPECT_EQ(made.steps[0].roman, "I");
  EXPECT_EQ(made.steps[1].roman, "vi");
  EXPECT_FALSE(made.steps[0].voicingMIDIs);
  // The link is kept in two places, on the loop in the looper and on its saved entry. If only the
  // first were set, the link would be lost at the restart below.
  EXPECT_EQ(story.looper().currentLoop()->associatedProgressionID, made.id);
  EXPECT_EQ(story.model().savedLoops()[0].associatedProgressionID, made.id) << "the saved loop is linked too";
  EXPECT_TRUE(story.model().progression().empty()) << "the strip is left alone";
  story.wait(0.2);

  story.restart();
  ASSERT_EQ(story.model().savedProgressions().size(), 1U);
  EXPECT_EQ(story.model().savedProgressions()[0].id, made.id);
  ASSERT_EQ(story.model().savedLoops().size(), 1U);
  EXPECT_EQ(story.model().savedLoops()[0].associatedProgressionID, made.id);
}

TEST(Looping, LoadingASavedLoopOverAnUnsavedTakeWaitsForConfirmation) {
  Story story;
  story.model().openLooper();
  story.recordCThenAm();
  story.model().saveCurrentLoop("Kept");
  const SavedLoop kept = story.model().savedLoops()[0];
  // Empties the looper only. The saved loop stays in the list, and the next take is a new loop
  // with an id of its own.
  story.looper().clearLoop();
  story.looper().setCountInEnabled(false);
  const SavedLoop fresh = story.recordCThenAm();
  ASSERT_TRUE(story.model().hasUnsavedLoop());

  // Loading now only notes the request. The looper keeps the take until confirmLoadLoop().
  story.model().loadLoop(kept);
  ASSERT_TRUE(story.model().loopAwaitingConfirmation());
  EXPECT_EQ(story.model().loopAwaitingConfirmation()->id, kept.id);
  EXPECT_EQ(story.looper().currentLoop()->id, fresh.id) << "the take is still there";
  story.model().cancelLoadLoop();
  EXPECT_FALSE(story.model().loopAwaitingConfirmation());
  EXPECT_EQ(story.looper().currentLoop()->id, fresh.id);

  // Cancelling dropped the request, so it has to be made again before it can be confirmed.
  story.model().loadLoop(kept);
  story.model().confirmLoadLoop();
  EXPECT_FALSE(story.model().loopAwaitingConfirmation());
  ASSERT_TRUE(story.looper().currentLoop());
  EXPECT_EQ(story.looper().currentLoop()->id, kept.id);
  EXPECT_EQ(story.model().workspace(), AppWorkspace::looper);
  EXPECT_FALSE(story.model().hasUnsavedLoop());

  // The Am chord of this loop was played 0.06 s late, so quantizing really moves events and the
  // loop no longer matches its saved entry.
  story.looper().previewQuantization(1.0);
  story.looper().applyQuantization();
  EXPECT_TRUE(story.model().hasUnsavedLoop()) << "an edit of the loaded loop is not saved yet";
  // The loop to load has the same id as the one on the looper. It still has to ask, because the
  // edits would be lost.
  story.model().loadLoop(kept);
  EXPECT_TRUE(story.model().loopAwaitingConfirmation()) << "so loading asks again";
}

} // namespace zemtrio
