// The looper workspace alone, on the model's services: the looper made on first use and fed the keyboard, shown
// with its audio prepared, holding a loaded loop, and left when asked or when the keyboard goes.

#include "PartTest.h"

#include "model/LooperWorkspace.h"

#include "loops/LooperTransportState.h"

#include <memory>

namespace zemtrio {

namespace {

using Phase = LooperTransportState::Phase;

// Each test gets a workspace made on PartTest's environment, services and change signal, so
// `changes` counts what the workspace announces. The base's members are built before this one,
// which is why they can be passed to make() here. Nothing happens between steps until a test calls
// wait(), which moves the virtual clock.
struct LooperWorkspaceTest : PartTest {
  std::shared_ptr<LooperWorkspace> workspace = LooperWorkspace::make(environment, services, changed);

  // Every call draws new ids, so two loops made here are different loops even under one name.
  static SavedLoop loopNamed(const std::string& name) {
    SavedLoop loop;
    loop.id = Uuid::random();
    loop.name = name;
    loop.bpm = 100;
    // One bar of four beats at 100 bpm: 4 x 60 / 100 = 2.4 s.
    loop.duration = 2.4;
    loop.layers = {
        {Uuid::random(), "Base", {{Uuid::random(), 0, 0x90, 60, 90}, {Uuid::random(), 1, 0x80, 60, 0}}, false, true}};
    return loop;
  }
  // Goes straight to receive(), past the simulated keyboard, stamped with the virtual clock's
  // present time.
  void play(int status, int note, int velocity) {
    workspace->receive({clock.nowHostTime(), static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(note),
                        static_cast<std::uint8_t>(velocity)});
  }
};

} // namespace

TEST_F(LooperWorkspaceTest, ShowingTheLooperPreparesItsAudioUnderTheStoreAndLeavingReturnsToLearning) {
  EXPECT_EQ(workspace->workspace(), AppWorkspace::learn);
  EXPECT_TRUE(workspace->hasKeyboard());
  workspace->show();
  EXPECT_EQ(workspace->workspace(), AppWorkspace::looper);
  EXPECT_EQ(changes, 1);
  wait(0.1);
  const LoopAudioCapture::Folders& folders = services.audio->loopAudio().folders();
  EXPECT_EQ(folders.temporary, temporaryFolder.path());
  EXPECT_EQ(folders.store, storeFolder.path()) << "stems go under the store";

  workspace->leave();
  EXPECT_EQ(workspace->workspace(), AppWorkspace::learn);
  workspace->showLearn();
  EXPECT_EQ(changes, 2) << "a workspace already shown is not announced again";
}

TEST_F(LooperWorkspaceTest, TheKeyboardsMessagesReachTheLooperOnceItIsMade) {
  play(0x90, 60, 90);
  play(0x80, 60, 0);
  EXPECT_EQ(workspace->currentLoop(), nullptr) << "no looper was made for them";

  MIDILooper& looper = workspace->looper();
  // With no count-in, the record tap leads straight to armed, where the first note starts the
  // take.
  looper.setCountInEnabled(false);
  looper.recordTapped();
  wait(0.3);
  ASSERT_EQ(looper.transport().phase, Phase::armed);
  play(0x90, 60, 90);
  wait(1);
  play(0x80, 60, 0);
  wait(1);
  looper.recordTapped();
  wait(0.5);
  ASSERT_NE(workspace->currentLoop(), nullptr);
  ASSERT_FALSE(workspace->currentLoop()->layers.empty());
  // The take's own note-on and note-off. The pair played before the looper existed would have made
  // it four.
  EXPECT_EQ(workspace->currentLoop()->layers.front().events.size(), 2U);
}

TEST_F(LooperWorkspaceTest, ALoadedLoopTakesThePlaceOfWhatTheLooperHeld) {
  const SavedLoop first = loopNamed("First");
  workspace->show(first);
  EXPECT_EQ(workspace->workspace(), AppWorkspace::looper);
  ASSERT_NE(workspace->currentLoop(), nullptr);
  EXPECT_EQ(workspace->currentLoop()->id, first.id);

  // The copy keeps its id, so this is the same loop under a new name.
  SavedLoop renamed = first;
  renamed.name = "Renamed";
  workspace->updateCurrentLoop(renamed);
  EXPECT_EQ(workspace->currentLoop()->name, "Renamed");

  workspace->clearLoop(loopNamed("Another").id);
  EXPECT_NE(workspace->currentLoop(), nullptr) << "another loop's deletion leaves it";
  workspace->clearLoop(first.id);
  EXPECT_EQ(workspace->currentLoop(), nullptr);
}

TEST_F(LooperWorkspaceTest, AKeyboardThatGoesTakesTheLooperBackToLearning) {
  workspace->show(loopNamed("Playing"));
  workspace->looper().playPauseTapped();
  wait(0.1);
  ASSERT_EQ(workspace->looper().transport().phase, Phase::playing);
  // Unplugging alone does not move the workspace. It is keyboardGone() that leaves the looper and
  // stops its transport.
  unplug();
  EXPECT_FALSE(workspace->hasKeyboard()) << "the looper opens only with a keyboard that sends";
  workspace->keyboardGone();
  EXPECT_EQ(workspace->workspace(), AppWorkspace::learn);
  EXPECT_EQ(workspace->looper().transport().phase, Phase::idle);
  EXPECT_NE(workspace->currentLoop(), nullptr) << "the loop is kept";
}

} // namespace zemtrio
