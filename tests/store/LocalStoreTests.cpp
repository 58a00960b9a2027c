/*
 * Drives LocalStore through its asynchronous calls and checks what reaches the disk and what comes
 * back. A call posts work to the store's queue, which does the file work and then posts the
 * completion to the executor the caller gave. In the fixture both are manual executors on one
 * virtual clock, so nothing runs until settle(), and a marking executor around the main one shows
 * where a completion ran. Where a second program is needed, the tests play it with StoreLock and
 * StoreFiles on the same folder. The last test uses real serial queues and waits on a future.
 */
#include "store/LocalStore.h"

#include "StoreTestSupport.h"
#include "platform/TemporaryDirectory.h"
#include "platform/runtime/ManualExecutor.h"
#include "platform/runtime/VirtualClock.h"
#include "store/StoreError.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

namespace zemtrio {

namespace fs = std::filesystem;
using namespace StoreTestSupport;

namespace {

// The store's queue and the caller's main thread, both on one virtual clock.
class LocalStoreTest : public ::testing::Test {
protected:
  fs::path root() const { return folder.path() / "Zemtrio"; }

  // Records on which executor each completion ran.
  template <typename Result> LocalStore::Completion<Result> keep(std::optional<Result>& into) {
    // Holds a reference to the caller's optional, which must outlive the settle() that runs the
    // completion. An optional still empty after settle() means that no completion came.
    return [this, &into](Result result) {
      EXPECT_TRUE(onMain);
      into = std::move(result);
    };
  }

  void settle() {
    // Cleared first, so that a completion run anywhere but through MarkingExecutor finds it false.
    // Advancing by zero runs what is due now, including the completions that the store's work
    // posts in turn.
    onMain = false;
    clock.advance(0);
  }

  TemporaryDirectory folder;
  VirtualClock clock;
  // Both executors are built from clock, and store from storeQueue, so clock must be declared
  // first and store last: members are built in this order and destroyed in reverse.
  ManualExecutor storeQueue{clock};
  ManualExecutor main{clock};
  bool onMain = false;
  LocalStore store{storeQueue, root()};
};

// The main executor marks the tasks it runs.
class MarkingExecutor final : public Executor {
public:
  MarkingExecutor(Executor& inner, bool& flag) : inner_(inner), flag_(flag) {}
  void post(Task task) override {
    // The wrapped task captures this, so the MarkingExecutor must live until the inner executor
    // has run it.
    inner_.post([this, task = std::move(task)] {
      flag_ = true;
      task();
      flag_ = false;
    });
  }
  TaskHandle postAfter(double seconds, Task task) override { return inner_.postAfter(seconds, std::move(task)); }
  TaskHandle postRepeating(const TimerSchedule& schedule, Task task) override {
    return inner_.postRepeating(schedule, std::move(task));
  }

private:
  Executor& inner_;
  bool& flag_;
};

using Saved = StoreResult<KeptAside>;
using Moved = StoreResult<std::vector<fs::path>>;

// False in three cases: no completion came, it brought an error, or its KeptAside holds something.
bool savedWhole(const std::optional<Saved>& result) {
  return result && std::holds_alternative<KeptAside>(*result) && !std::get<KeptAside>(*result);
}

} // namespace

TEST_F(LocalStoreTest, NothingHappensUntilTheQueueRunsAndResultsArriveOnTheCallersExecutor) {
  MarkingExecutor caller(main, onMain);
  std::optional<Saved> saved;
  std::optional<StoreLoad<AppSettings>> loaded;
  AppSettings settings;
  settings.listenEnabled = true;
  store.saveSettings(settings, caller, keep(saved));
  store.loadSettings(caller, keep(loaded));
  EXPECT_FALSE(fs::exists(root()));
  EXPECT_EQ(clock.pendingCount(), 2u);
  settle();
  EXPECT_TRUE(savedWhole(saved));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->value, settings);
  EXPECT_FALSE(loaded->damage || loaded->error);
}

// All four calls are made before anything runs, so the first load sees "First" because it reads at
// its turn in the queue, not because the second save had yet to be asked for. The last load goes
// through keep() and adds nothing to order, hence three entries.
TEST_F(LocalStoreTest, OperationsRunOneAtATimeInCallOrder) {
  MarkingExecutor caller(main, onMain);
  std::vector<std::string> order;
  const std::vector<SavedProgression> first = {progression("First", {"C"})};
  const std::vector<SavedProgression> second = {progression("Second", {"D"}), progression("Third", {"E"})};
  store.saveProgressions(first, caller, [&](Saved) { order.push_back("save first"); });
  store.loadProgressions(caller, [&](StoreLoad<std::vector<SavedProgression>> loaded) {
    EXPECT_EQ(loaded.value, first);
    order.push_back("load");
  });
  store.saveProgressions(second, caller, [&](Saved) { order.push_back("save second"); });
  std::optional<StoreLoad<std::vector<SavedProgression>>> last;
  store.loadProgressions(caller, keep(last));
  settle();
  EXPECT_EQ(order, (std::vector<std::string>{"save first", "load", "save second"}));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->value, second);
}

TEST_F(LocalStoreTest, LoopOperationsDeliverValuesAndErrors) {
  MarkingExecutor caller(main, onMain);
  SavedLoop groove = loop("Groove");
  AudioStemReference reference = stem(groove, groove.layers[0]);
  // The file must be there before the loop is duplicated: the copy gets audio of its own, which
  // the clean-up below finds.
  writeText(root() / reference.relativeFilename, "audio");
  groove.audioStems = {{reference}};

  std::optional<StoreResult<SavedLoop>> copy;
  store.duplicateLoop(groove, caller, keep(copy));
  settle();
  ASSERT_TRUE(copy);
  ASSERT_TRUE(std::holds_alternative<SavedLoop>(*copy));
  const SavedLoop duplicate = std::get<SavedLoop>(*copy);
  EXPECT_EQ(duplicate.name, "Groove copy");

  std::optional<Saved> saved;
  // StoreOutcome is itself an optional error: the outer optional tells whether the completion
  // came, the inner one whether the operation failed. EXPECT_FALSE(*pruned) thus means success.
  std::optional<StoreOutcome> pruned, deleted;
  std::optional<Moved> cleaned;
  std::optional<StoreLoad<std::vector<SavedLoop>>> loaded;
  // These five run in this order within one settle(). Pruning leaves the stem that groove names.
  // The clean-up is given groove alone as valid and moves one file, the copy's. The load comes
  // before deleteAudio, so it still finds groove's stem, though the loop's folder is gone at the
  // end.
  store.saveLoops({duplicate, groove}, caller, keep(saved));
  store.pruneAudio(groove, {}, caller, keep(pruned));
  store.cleanupOrphanedAudio({groove}, caller, keep(cleaned));
  store.loadLoops(caller, keep(loaded));
  store.deleteAudio(groove.id, caller, keep(deleted));
  settle();
  EXPECT_TRUE(savedWhole(saved));
  EXPECT_FALSE(*pruned);
  ASSERT_TRUE(cleaned && std::holds_alternative<std::vector<fs::path>>(*cleaned));
  EXPECT_EQ(std::get<std::vector<fs::path>>(*cleaned).size(), 1U) << "the copy's audio, which no saved loop names";
  EXPECT_FALSE(*deleted);
  ASSERT_EQ(loaded->value.size(), 2u);
  // The clean-up moved the copy's audio aside: the copy was not in the valid set.
  EXPECT_FALSE(loaded->value[0].audioStems);
  EXPECT_EQ(loaded->value[1].audioStems, groove.audioStems);
  EXPECT_FALSE(fs::exists(root() / "Loops" / groove.id.text()));

  // From the root, "Loops/.." is the root again and the next ".." its parent, so this name would
  // reach escape.m4a beside the store's folder.
  groove.audioStems = {{reference}};
  (*groove.audioStems)[0].relativeFilename = "Loops/../../escape.m4a";
  std::optional<StoreResult<SavedLoop>> refused;
  store.duplicateLoop(groove, caller, keep(refused));
  groove.layers.clear();
  std::optional<StoreResult<fs::path>> exported;
  store.exportURL(groove, caller, keep(exported));
  settle();
  ASSERT_TRUE(std::holds_alternative<PlatformError>(*refused));
  EXPECT_EQ(std::get<PlatformError>(*refused).code(), 1);
  EXPECT_EQ(std::get<PlatformError>(*refused).domain(), "ZemtrioStorage");
  ASSERT_TRUE(std::holds_alternative<PlatformError>(*exported));
  EXPECT_STREQ(std::get<PlatformError>(*exported).what(), "noLayers");
}

// The stem's file is on disk, but the test does not add it to groove.audioStems. The set given to
// pruneAudio holds the id of layers[1], which has to be enough to spare the file.
TEST_F(LocalStoreTest, PruningKeepsTheStemsOfLayersBeingFinalised) {
  MarkingExecutor caller(main, onMain);
  const SavedLoop groove = loop("Groove");
  const fs::path finalising = root() / stem(groove, groove.layers[1]).relativeFilename;
  writeText(finalising, "audio");
  std::optional<StoreOutcome> pruned;
  store.pruneAudio(groove, {groove.layers[1].id}, caller, keep(pruned));
  settle();
  ASSERT_TRUE(pruned);
  EXPECT_FALSE(*pruned);
  EXPECT_TRUE(fs::exists(finalising));
}

TEST_F(LocalStoreTest, SaveFailuresComeBackAsErrors) {
  MarkingExecutor caller(main, onMain);
  writeText(folder.path() / "file", "in the way");
  LocalStore blocked(storeQueue, folder.path() / "file" / "Zemtrio");
  std::optional<Saved> outcome;
  std::optional<StoreLoad<AppSettings>> settings;
  blocked.saveSettings(AppSettings{}, caller, keep(outcome));
  blocked.loadSettings(caller, keep(settings));
  settle();
  ASSERT_TRUE(outcome && std::holds_alternative<PlatformError>(*outcome));
  EXPECT_EQ(std::get<PlatformError>(*outcome).domain(), "POSIX");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->value, AppSettings{});
  // A store folder under a plain file cannot be read: it is not an empty store.
  ASSERT_TRUE(settings->error);
  EXPECT_EQ(settings->error->code(), ENOTDIR);
}

TEST_F(LocalStoreTest, WritingIsRefusedWhileAnotherHoldsTheStoreAndThenTheLockIsKept) {
  MarkingExecutor caller(main, onMain);
  // Held by the test in place of another program: the lock shuts out a second holder in the same
  // process too.
  std::optional<StoreLock> other = StoreLock::tryAcquire(root());
  ASSERT_TRUE(other);
  StoreFiles(root()).saveLoops({loop("Theirs")});
  std::optional<Saved> refused;
  std::optional<Moved> cleanup;
  std::optional<StoreLoad<std::vector<SavedLoop>>> loaded;
  store.saveLoops({loop("Mine")}, caller, keep(refused));
  store.cleanupOrphanedAudio({}, caller, keep(cleanup));
  store.loadLoops(caller, keep(loaded));
  settle();
  ASSERT_TRUE(refused && std::holds_alternative<PlatformError>(*refused));
  EXPECT_EQ(std::get<PlatformError>(*refused).domain(), "ZemtrioStorage");
  EXPECT_EQ(std::get<PlatformError>(*refused).code(), 3);
  ASSERT_TRUE(cleanup && std::holds_alternative<PlatformError>(*cleanup));
  EXPECT_EQ(std::get<PlatformError>(*cleanup).code(), 3);
  ASSERT_EQ(loaded->value.size(), 1u);
  EXPECT_EQ(loaded->value[0].name, "Theirs");

  // The load above has read "Theirs", so the next save rests on the current list and goes through
  // once the lock is free. The store then holds the lock between operations, which is why the last
  // tryAcquire gets nothing.
  other.reset();
  std::optional<Saved> saved;
  store.saveLoops({loop("Mine")}, caller, keep(saved));
  settle();
  EXPECT_TRUE(savedWhole(saved));
  EXPECT_FALSE(StoreLock::tryAcquire(root()));
}

TEST_F(LocalStoreTest, ADestroyedStoreStillFinishesWhatWasPosted) {
  MarkingExecutor caller(main, onMain);
  std::optional<Saved> saved;
  {
    // Destroyed before the queue has run anything, so the posted work must own what it needs and
    // not reach back into the LocalStore.
    LocalStore shortLived(storeQueue, root());
    shortLived.saveLoops({loop("Groove")}, caller, keep(saved));
  }
  settle();
  EXPECT_TRUE(savedWhole(saved));
  EXPECT_EQ(StoreFiles(root()).loadLoops().value.size(), 1u);
}

// Another program (the app, `saved import`, a batch session) that writes while this store does not hold the lock:
// this store's next save would rest on the list it read before, and is refused; read again, it saves.
TEST_F(LocalStoreTest, ASaveNeverRestsOnAListAnotherProgramWroteAfterItWasRead) {
  MarkingExecutor caller(main, onMain);
  // One row each for loops, progressions and settings: theirs writes straight through StoreFiles,
  // mine goes through the LocalStore under test, and stored reads the name back from disk to tell
  // whose save stands.
  struct Case {
    const char* file;
    std::function<void(const StoreFiles&, const std::string&)> theirs;
    std::function<void(LocalStore&, Executor&, const std::string&, std::optional<Saved>&)> mine;
    std::function<std::string(const StoreFiles&)> stored;
  };
  const std::vector<Case> cases{
      {StoreFiles::loopsFile, [](const StoreFiles& files, const std::string& name) { files.saveLoops({loop(name)}); },
       [this](LocalStore& writer, Executor& on, const std::string& name, std::optional<Saved>& into) {
         writer.saveLoops({loop(name)}, on, keep(into));
       },
       [](const StoreFiles& files) { return files.loadLoops().value.at(0).name; }},
      {StoreFiles::progressionsFile,
       [](const StoreFiles& files, const std::string& name) { files.saveProgressions({progression(name, {"C"})}); },
       [this](LocalStore& writer, Executor& on, const std::string& name, std::optional<Saved>& into) {
         writer.saveProgressions({progression(name, {"C"})}, on, keep(into));
       },
       [](const StoreFiles& files) { return files.loadProgressions().value.at(0).name; }},
      {StoreFiles::settingsFile,
       [](const StoreFiles& files, const std::string& name) {
         AppSettings settings;
         settings.keyboardAudio = KeyboardAudioSetting::source;
         settings.keyboardAudioSource = name;
         files.saveSettings(settings);
       },
       [this](LocalStore& writer, Executor& on, const std::string& name, std::optional<Saved>& into) {
         AppSettings settings;
         settings.keyboardAudio = KeyboardAudioSetting::source;
         settings.keyboardAudioSource = name;
         writer.saveSettings(settings, on, keep(into));
       },
       [](const StoreFiles& files) { return files.loadSettings().value.keyboardAudioSource; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A folder for each case, so that no lock or file of one case is met by the next.
    const fs::path shared = folder.path() / c.file;
    LocalStore late(storeQueue, shared);
    std::optional<StoreLoad<std::vector<SavedLoop>>> loops;
    std::optional<StoreLoad<std::vector<SavedProgression>>> progressions;
    std::optional<StoreLoad<AppSettings>> settings;
    // Read while no file exists yet: a file that appears later counts as a change from that.
    // Reading does not keep the lock, or the tryAcquire below would fail.
    late.loadSettings(caller, keep(settings));
    late.loadProgressions(caller, keep(progressions));
    late.loadLoops(caller, keep(loops));
    settle();
    {
      const StoreFiles other(shared);
      // Released at the end of this block. Were it still held, mine would be refused for the lock
      // (code 3) and not for the changed file.
      const std::optional<StoreLock> lock = StoreLock::tryAcquire(shared);
      ASSERT_TRUE(lock);
      c.theirs(other, "Theirs");
    }
    std::optional<Saved> refused;
    c.mine(late, caller, "Mine", refused);
    settle();
    ASSERT_TRUE(refused && std::holds_alternative<PlatformError>(*refused));
    EXPECT_EQ(std::get<PlatformError>(*refused).code(), StoreError::changedElsewhereCode);
    EXPECT_EQ(c.stored(StoreFiles(shared)), "Theirs") << "their save is kept";

    // Queued in one batch with the saves: the loads run first and bring the store up to date, then
    // "Mine again" follows "Mine" with no read between them.
    late.loadSettings(caller, keep(settings));
    late.loadProgressions(caller, keep(progressions));
    late.loadLoops(caller, keep(loops));
    std::optional<Saved> saved;
    c.mine(late, caller, "Mine", saved);
    std::optional<Saved> again;
    c.mine(late, caller, "Mine again", again);
    settle();
    EXPECT_TRUE(savedWhole(saved)) << "read again, the list holds their work";
    EXPECT_TRUE(savedWhole(again)) << "its own saves are no change by another";
    EXPECT_EQ(c.stored(StoreFiles(shared)), "Mine again");
  }
}

// Which stems are whose is in the loops file: audio is not removed on a list another program has changed since.
TEST_F(LocalStoreTest, AudioIsNotRemovedOnALoopsFileAnotherProgramChangedAfterItWasRead) {
  MarkingExecutor caller(main, onMain);
  std::optional<StoreLoad<std::vector<SavedLoop>>> loaded;
  store.loadLoops(caller, keep(loaded));
  settle();
  SavedLoop groove = loop("Groove");
  const AudioStemReference reference = stem(groove, groove.layers[0]);
  {
    const std::optional<StoreLock> lock = StoreLock::tryAcquire(root());
    ASSERT_TRUE(lock);
    writeText(root() / reference.relativeFilename, "audio");
    groove.audioStems = {{reference}};
    StoreFiles(root()).saveLoops({groove});
  }
  // Same id as groove but without its stem, as an outdated list might show it. Pruning by it, or
  // cleaning up with an empty valid set, would take the audio for unused.
  SavedLoop stale = groove;
  stale.audioStems.reset();
  std::optional<StoreOutcome> pruned, deleted;
  std::optional<Moved> cleaned;
  store.pruneAudio(stale, {}, caller, keep(pruned));
  store.cleanupOrphanedAudio({}, caller, keep(cleaned));
  store.deleteAudio(groove.id, caller, keep(deleted));
  settle();
  for (const std::optional<StoreOutcome>* outcome : {&pruned, &deleted}) {
    ASSERT_TRUE(*outcome && **outcome);
    EXPECT_EQ((**outcome)->code(), StoreError::changedElsewhereCode);
  }
  ASSERT_TRUE(cleaned && std::holds_alternative<PlatformError>(*cleaned));
  EXPECT_EQ(std::get<PlatformError>(*cleaned).code(), StoreError::changedElsewhereCode);
  EXPECT_TRUE(fs::exists(root() / reference.relativeFilename));
}

// Temporary twins of the store's files that a killed write left: removed by whoever next holds the lock, not
// while another program holds it (its write may be under way).
TEST_F(LocalStoreTest, WhoeverTakesTheLockRemovesWhatInterruptedWritesLeft) {
  MarkingExecutor caller(main, onMain);
  // A leftover is a dot, one of the store's file names, some characters and .tmp. The names below
  // fall short of that: .other.json.z.tmp names no file of the store, and loops.json.tmp and
  // notes.tmp have no leading dot.
  const std::vector<std::string> leftovers{".loops.json.k3Jd9a.tmp", ".progressions.json.x.tmp",
                                           ".settings.json.y.tmp"};
  const std::vector<std::string> others{".other.json.z.tmp", "loops.json.tmp", "notes.tmp"};
  for (const std::string& name : leftovers) writeText(root() / name, "half");
  for (const std::string& name : others) writeText(root() / name, "theirs");
  std::optional<StoreLock> other = StoreLock::tryAcquire(root());
  std::optional<StoreOutcome> refused;
  store.takeLock(caller, keep(refused));
  settle();
  ASSERT_TRUE(refused && *refused);
  for (const std::string& name : leftovers) EXPECT_TRUE(fs::exists(root() / name)) << name;

  other.reset();
  std::optional<StoreOutcome> taken;
  store.takeLock(caller, keep(taken));
  settle();
  ASSERT_TRUE(taken);
  EXPECT_FALSE(*taken);
  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(root() / name)) << name;
  for (const std::string& name : others) EXPECT_TRUE(fs::exists(root() / name)) << name;
}

TEST(LocalStoreOwnQueue, RunsOnItsOwnSerialQueue) {
  const TemporaryDirectory folder;
  // Given no executor, the store runs on a queue of its own in real time, so the test has to wait;
  // the ten seconds bound a hang.
  LocalStore store(folder.path());
  SerialQueue caller("app.zemtrio.test-caller");
  std::promise<std::vector<SavedLoop>> loaded;
  store.saveLoops({loop("Groove")}, caller, [](Saved saved) { EXPECT_TRUE(savedWhole(saved)); });
  // The caller's queue is serial and the save was asked for first, so its completion has been
  // checked by the time the promise is set.
  store.loadLoops(caller, [&](StoreLoad<std::vector<SavedLoop>> loops) { loaded.set_value(std::move(loops.value)); });
  auto future = loaded.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(future.get().size(), 1u);
}

} // namespace zemtrio
