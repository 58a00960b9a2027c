// The saved progressions and loops alone, on the model's services: what the lists show and the store keeps, what a
// store that refuses to write says, and the waits for the user's word.

#include "PartTest.h"

#include "model/LooperWorkspace.h"
#include "model/SavedItems.h"

#include "progression/TemplateRealization.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

// The test fixture sets up one SavedItems, and its tests look for results in three places: the
// lists it shows, a second LocalStore reading the same folder, and the alert. The looper workspace
// is shared between both sides: loading a loop shows it there through the callback, and saving the
// current loop takes it from there. Tests may therefore put a loop in the looper either by loading
// it or by calling `workspace->show` directly.
struct SavedItemsTest : PartTest {
  std::shared_ptr<LooperWorkspace> workspace = LooperWorkspace::make(environment, services, changed);
  // The loops opened, by name; opening shows them in the looper, as the model does.
  std::vector<std::string> opened;
  // The initializer dereferences `workspace`, so that member must stay declared above this one.
  // The callback captures `this` and writes to `opened`.
  std::shared_ptr<SavedItems> saved =
      SavedItems::make(main, services, *workspace, changed, alert, [this](const SavedLoop& loop) {
        opened.push_back(loop.name);
        workspace->show(loop);
      });

  static const KeyState& cMajor() {
    static const KeyState key{"C", KeyMode::major, false};
    return key;
  }
  // Four numbers realize to four steps, the count the first test checks.
  static std::vector<ProgressionStep> steps() { return SuggestionEngine::realize({1, 5, 6, 4}, cMajor()); }
  static SavedLoop loopNamed(const std::string& name) {
    SavedLoop loop;
    // Each call makes a new id, so two loops made with the name "B" are still different loops.
    loop.id = Uuid::random();
    loop.name = name;
    loop.duration = 2;
    // One note: 57 goes on at 0 and off at 1, within the duration of 2.
    loop.layers = {
        {Uuid::random(), "Base", {{Uuid::random(), 0, 0x90, 57, 90}, {Uuid::random(), 1, 0x80, 57, 0}}, false, true}};
    loop.key = KeyState{"A", KeyMode::minor, false};
    // The segments meet at 1 and fill the loop from 0 to 2. Both carry a roman numeral, which the
    // progression made from the loop must keep.
    loop.chordSegments = {{Uuid::random(), 0, 1, "Am", std::string("i")},
                          {Uuid::random(), 1, 2, "G", std::string("VII")}};
    return loop;
  }
  static std::vector<std::string> namesOf(const std::vector<SavedProgression>& list) {
    std::vector<std::string> names;
    for (const SavedProgression& progression : list) names.push_back(progression.name);
    return names;
  }
  // The saved progressions as another reader of the folder finds them.
  std::vector<std::string> progressionsOnDisk() {
    // A new store for each call, so the names come from the folder and not from what `saved` holds
    // in memory.
    LocalStore reader(storeQueue, storeFolder.path());
    std::vector<std::string> names;
    // The load answers later and fills the local `names` by reference, so the wait below has to
    // come before the return.
    reader.loadProgressions(main, [&](StoreLoad<std::vector<SavedProgression>> load) { names = namesOf(load.value); });
    wait(0.1);
    return names;
  }
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(SavedItemsTest, SavedProgressionsGoFirstAndEveryChangeReachesTheDisk) {
  saved->saveProgression("One", cMajor(), steps());
  saved->saveProgression("Two", cMajor(), steps());
  saved->saveProgression("Empty", cMajor(), {});
  // A new progression goes to the front: "One", then "Two" gives Two, One, so index 1 below is
  // "One".
  EXPECT_EQ(namesOf(saved->progressions()), (Names{"Two", "One"})) << "nothing without steps";
  EXPECT_EQ(progressionsOnDisk(), (Names{"Two", "One"}));
  EXPECT_EQ(saved->progressions()[1].steps.size(), 4U);
  EXPECT_EQ(saved->progressions()[1].tonic, "C");

  // Position 1 is "One" and 7 lies past the end of a list of two, so "Two" stays.
  saved->deleteProgressions({1, 7});
  EXPECT_EQ(namesOf(saved->progressions()), Names{"Two"}) << "a position outside the list is ignored";
  EXPECT_EQ(progressionsOnDisk(), Names{"Two"});
  saved->deleteProgression(saved->progressions().front().id);
  EXPECT_TRUE(progressionsOnDisk().empty());
  EXPECT_FALSE(alert.message());
}

TEST_F(SavedItemsTest, AWriteTheStoreRefusesSaysSoAndARefusedCopyIsNotListed) {
  // The other store must hold the lock before the first case acts, hence the wait; otherwise the
  // writes below would not be refused.
  LocalStore other(storeQueue, storeFolder.path());
  other.takeLock(main, [](StoreOutcome) {});
  wait(0.1);
  // The case that saves the loop needs one in the looper.
  workspace->show(loopNamed("In the looper"));
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* prefix;
  };
  const Case cases[] = {
      {"saving a progression", [&] { saved->saveProgression("Mine", cMajor(), steps()); },
       SavedItems::progressionsSaveFailed},
      {"saving the loop", [&] { saved->saveCurrentLoop(std::string("Mine")); }, SavedItems::loopSaveFailed},
      {"duplicating a loop", [&] { saved->duplicateLoop(loopNamed("Original")); }, SavedItems::loopDuplicationFailed},
      {"deleting a loop", [&] { saved->deleteLoop(Uuid::random()); }, SavedItems::loopDeletionFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the previous case's message, so the one found below was raised by this case.
    alert.dismiss();
    c.act();
    wait(0.2);
    ASSERT_TRUE(alert.message());
    // Searching backwards from position 0 can match only at the start, so 0 means the message
    // begins with the prefix; the text after it is free.
    EXPECT_EQ(alert.message()->rfind(c.prefix, 0), 0U) << *alert.message();
  }
  ASSERT_EQ(saved->loops().size(), 1U) << "the saved loop is shown, the refused copy is not";
  // The name given to the save replaces "In the looper". This loop and the progression below stay
  // listed although the store refused to write them.
  EXPECT_EQ(saved->loops().front().name, "Mine");
  EXPECT_EQ(namesOf(saved->progressions()), Names{"Mine"});
}

TEST_F(SavedItemsTest, ALoopWaitsForTheUsersWordBeforeItReplacesOneNotSaved) {
  saved->loadLoop(loopNamed("A"));
  EXPECT_EQ(opened, Names{"A"}) << "an empty looper takes it at once";
  // Opening a loop does not count as saving it, which is why "B" has to wait next.
  EXPECT_TRUE(saved->hasUnsavedLoop());

  saved->loadLoop(loopNamed("B"));
  ASSERT_TRUE(saved->loopAwaitingConfirmation());
  EXPECT_EQ(saved->loopAwaitingConfirmation()->name, "B");
  saved->cancelLoadLoop();
  EXPECT_FALSE(saved->loopAwaitingConfirmation());
  // Cancelling dropped "B", so it must be loaded again before there is anything to confirm.
  saved->loadLoop(loopNamed("B"));
  saved->confirmLoadLoop();
  EXPECT_EQ(opened, (Names{"A", "B"}));
  EXPECT_FALSE(saved->loopAwaitingConfirmation());

  saved->saveCurrentLoop(std::string("  "));
  EXPECT_FALSE(saved->hasUnsavedLoop());
  EXPECT_EQ(saved->loops().front().name, "B") << "a blank name keeps the loop's";
  saved->loadLoop(loopNamed("C"));
  EXPECT_EQ(opened, (Names{"A", "B", "C"})) << "a saved loop is replaced without asking";

  unplug();
  saved->loadLoop(loopNamed("D"));
  EXPECT_EQ(opened.size(), 3U) << "the looper does not open without a keyboard";
}

TEST_F(SavedItemsTest, TheLoopsChordsBecomeASavedProgressionTheLoopNames) {
  SavedLoop silent = loopNamed("Silent");
  silent.chordSegments.clear();
  workspace->show(silent);
  saved->createProgressionFromCurrentLoop();
  EXPECT_TRUE(saved->progressions().empty()) << "a loop without chords gives none";

  workspace->show(loopNamed("Groove"));
  saved->createProgressionFromCurrentLoop();
  ASSERT_EQ(saved->progressions().size(), 1U);
  const SavedProgression& progression = saved->progressions().front();
  EXPECT_EQ(progression.name, "Groove");
  // The key comes from the loop, A minor, and the steps follow its chord segments in order: the
  // second segment, G with VII, becomes `steps[1]`.
  EXPECT_EQ(progression.tonic, "A");
  EXPECT_EQ(progression.mode, KeyMode::minor);
  ASSERT_EQ(progression.steps.size(), 2U);
  EXPECT_EQ(progression.steps[1].name, "G");
  EXPECT_EQ(progression.steps[1].roman, "VII");
  ASSERT_EQ(saved->loops().size(), 1U) << "the loop is saved";
  // The loop is tied to its progression by id, so the link does not rest on both being called
  // "Groove".
  EXPECT_EQ(saved->loops().front().associatedProgressionID, progression.id);
  EXPECT_EQ(progressionsOnDisk(), Names{"Groove"});
}

TEST_F(SavedItemsTest, AnExportedLoopWaitsToBeSharedUntilDismissed) {
  saved->exportLoop(loopNamed("Shared"));
  wait(0.2);
  ASSERT_TRUE(saved->exportURL());
  EXPECT_TRUE(std::filesystem::exists(*saved->exportURL()));
  EXPECT_EQ(saved->exportURL()->parent_path(), temporaryFolder.path());
  saved->dismissExport();
  EXPECT_FALSE(saved->exportURL());
}

} // namespace zemtrio
