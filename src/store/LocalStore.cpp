/*
 * Runs each file operation as a task on the store's queue and posts its result to the caller's
 * executor. Loads and the export go through read, which runs the work as it is; operations that
 * change the store go through write, which makes sure the session holds the lock and then uses
 * read for the rest. Failures are turned into error values inside the task, so the caller learns
 * of them through its completion. Tasks share the session by pointer and touch it only on the
 * serial queue, which is why it has no mutex.
 */
#include "store/LocalStore.h"

#include "platform/runtime/QueueLabel.h"
#include "store/StoreError.h"

namespace zemtrio {

namespace {

const std::string queueLabel = QueueLabel::applicationIdentifier + ".store";

// Store queue: the operation's failure becomes the caller's value.
template <typename Result, typename Operation> Result attempt(Operation operation) {
  try {
    return operation();
  } catch (...) {
    // Takes no argument, so it must stay inside the handler, where the exception is still the
    // current one.
    return StoreError::fromCurrentException();
  }
}

// A load reports its error beside a value, so a failure still carries a default-constructed Value
// that the caller can use. That is why loads don't go through attempt.
template <typename Value, typename Operation> StoreLoad<Value> attemptLoad(Operation operation) {
  try {
    return operation();
  } catch (...) {
    StoreLoad<Value> failed;
    failed.error = StoreError::fromCurrentException();
    return failed;
  }
}

// For operations that return nothing: an empty outcome means success, a filled one holds the
// error.
template <typename Operation> StoreOutcome attemptOutcome(Operation operation) {
  try {
    operation();
    return std::nullopt;
  } catch (...) {
    return StoreError::fromCurrentException();
  }
}

} // namespace

// The session starts without a lock, so creating a store never competes with another process; the
// first write or takeLock does.
LocalStore::LocalStore(Executor& queue, const std::optional<std::filesystem::path>& rootDirectory,
                       std::filesystem::path temporaryDirectory)
    : queue_(queue), session_(std::make_shared<Session>(
                         Session{StoreFiles(rootDirectory, std::move(temporaryDirectory)), std::nullopt})) {}

// queue_ is bound by dereferencing ownQueue_, which works because the header declares ownQueue_
// first. Members are initialized in declaration order, whatever the order written here, so
// swapping the two would dereference a null pointer.
LocalStore::LocalStore(const std::optional<std::filesystem::path>& rootDirectory)
    : ownQueue_(std::make_unique<SerialQueue>(queueLabel)), queue_(*ownQueue_),
      session_(std::make_shared<Session>(Session{StoreFiles(rootDirectory), std::nullopt})) {}

template <typename Result, typename Work> void LocalStore::read(Executor& caller, Work work, Completion<Result> done) {
  // Captures the session rather than `this`, so the task can still run after the store is gone.
  // The caller's executor is held only by reference.
  queue_.post([session = session_, &caller, work = std::move(work), done = std::move(done)]() mutable {
    Result result = work(session->files);
    // The second hop: the result and `done` move into a task of the caller's executor, so the
    // completion never runs on the store's queue.
    caller.post([result = std::move(result), done = std::move(done)]() mutable { done(std::move(result)); });
  });
}

// Writing needs the store's lock; once taken it is kept.
template <typename Result, typename Work> void LocalStore::write(Executor& caller, Work work, Completion<Result> done) {
  read<Result>(
      caller,
      [session = session_, work = std::move(work)](const StoreFiles& files) mutable -> Result {
        try {
          // Tried only while no lock is held. A failed attempt isn't remembered, so the next
          // writing operation tries again and succeeds once the other process has let go.
          if (!session->lock) session->lock = StoreLock::tryAcquire(files.directory());
          // No lock without an exception means another process has it; an exception while locking
          // is returned below as its own error. Either way the work never runs.
          if (!session->lock) return StoreError::storeInUse();
        } catch (...) {
          return StoreError::fromCurrentException();
        }
        // Outside the try, so an exception from the work would leave the task. The work passed in
        // therefore wraps its file call in attempt or attemptOutcome.
        return work(files);
      },
      std::move(done));
}

void LocalStore::takeLock(Executor& caller, Completion<StoreOutcome> done) {
  // The work does nothing: write has taken the lock by the time it runs, and the empty outcome
  // reports success.
  write<StoreOutcome>(caller, [](const StoreFiles&) { return StoreOutcome(); }, std::move(done));
}

void LocalStore::loadSettings(Executor& caller, Completion<StoreLoad<AppSettings>> done) {
  // Goes through read, so settings load even while another process holds the lock.
  read<StoreLoad<AppSettings>>(
      caller, [](const StoreFiles& files) { return attemptLoad<AppSettings>([&] { return files.loadSettings(); }); },
      std::move(done));
}

void LocalStore::loadProgressions(Executor& caller, Completion<StoreLoad<std::vector<SavedProgression>>> done) {
  using Value = std::vector<SavedProgression>;
  read<StoreLoad<Value>>(
      caller, [](const StoreFiles& files) { return attemptLoad<Value>([&] { return files.loadProgressions(); }); },
      std::move(done));
}

void LocalStore::loadLoops(Executor& caller, Completion<StoreLoad<std::vector<SavedLoop>>> done) {
  using Value = std::vector<SavedLoop>;
  read<StoreLoad<Value>>(
      caller, [](const StoreFiles& files) { return attemptLoad<Value>([&] { return files.loadLoops(); }); },
      std::move(done));
}

void LocalStore::saveSettings(AppSettings settings, Executor& caller, Completion<StoreResult<KeptAside>> done) {
  write<StoreResult<KeptAside>>(
      caller,
      [settings](const StoreFiles& files) {
        return attempt<StoreResult<KeptAside>>([&] { return files.saveSettings(settings); });
      },
      std::move(done));
}

void LocalStore::saveProgressions(std::vector<SavedProgression> progressions, Executor& caller,
                                  Completion<StoreResult<KeptAside>> done) {
  // The list moves into the task, so the task saves the progressions as they were at the call,
  // whatever the caller changes afterwards.
  write<StoreResult<KeptAside>>(
      caller,
      [progressions = std::move(progressions)](const StoreFiles& files) {
        return attempt<StoreResult<KeptAside>>([&] { return files.saveProgressions(progressions); });
      },
      std::move(done));
}

void LocalStore::saveLoops(std::vector<SavedLoop> loops, Executor& caller, Completion<StoreResult<KeptAside>> done) {
  write<StoreResult<KeptAside>>(
      caller,
      [loops = std::move(loops)](const StoreFiles& files) {
        return attempt<StoreResult<KeptAside>>([&] { return files.saveLoops(loops); });
      },
      std::move(done));
}

void LocalStore::duplicateLoop(SavedLoop loop, Executor& caller, Completion<StoreResult<SavedLoop>> done) {
  write<StoreResult<SavedLoop>>(
      caller,
      [loop = std::move(loop)](const StoreFiles& files) {
        return attempt<StoreResult<SavedLoop>>([&] { return files.duplicateLoop(loop); });
      },
      std::move(done));
}

void LocalStore::deleteAudio(Uuid loopID, Executor& caller, Completion<StoreOutcome> done) {
  write<StoreOutcome>(
      caller, [loopID](const StoreFiles& files) { return attemptOutcome([&] { files.deleteAudio(loopID); }); },
      std::move(done));
}

void LocalStore::pruneAudio(SavedLoop loop, std::unordered_set<Uuid> layersBeingFinalised, Executor& caller,
                            Completion<StoreOutcome> done) {
  // Both the loop and the set of layers are the task's own copies, as they stood at the call; a
  // layer that starts being finalised later isn't in the set.
  write<StoreOutcome>(
      caller,
      [loop = std::move(loop), layersBeingFinalised = std::move(layersBeingFinalised)](const StoreFiles& files) {
        return attemptOutcome([&] { files.pruneAudio(loop, layersBeingFinalised); });
      },
      std::move(done));
}

void LocalStore::cleanupOrphanedAudio(std::vector<SavedLoop> loops, Executor& caller, Completion<StoreOutcome> done) {
  write<StoreOutcome>(
      caller,
      [loops = std::move(loops)](const StoreFiles& files) {
        return attemptOutcome([&] { files.cleanupOrphanedAudio(loops); });
      },
      std::move(done));
}

// Export writes only into the temporary folder, so it needs no lock.
void LocalStore::exportURL(SavedLoop loop, Executor& caller, Completion<StoreResult<std::filesystem::path>> done) {
  using Result = StoreResult<std::filesystem::path>;
  read<Result>(
      caller,
      [loop = std::move(loop)](const StoreFiles& files) {
        return attempt<Result>([&] { return files.exportURL(loop); });
      },
      std::move(done));
}

} // namespace zemtrio
