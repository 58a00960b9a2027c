#include "store/LocalStore.h"

#include "platform/QueueLabel.h"
#include "store/StoreError.h"

namespace {

const std::string queueLabel = QueueLabel::applicationIdentifier + ".store";

// Store queue: the operation's failure becomes the caller's value.
template <typename Operation> StoreOutcome attempt(Operation operation) {
  try {
    operation();
    return std::nullopt;
  } catch (...) {
    return StoreError::fromCurrentException();
  }
}

template <typename Value, typename Operation> StoreResult<Value> attemptValue(Operation operation) {
  try {
    return operation();
  } catch (...) {
    return StoreError::fromCurrentException();
  }
}

} // namespace

LocalStore::LocalStore(Executor& queue, const std::optional<std::filesystem::path>& rootDirectory)
    : queue_(queue), files_(rootDirectory) {}

LocalStore::LocalStore(const std::optional<std::filesystem::path>& rootDirectory)
    : ownQueue_(std::make_unique<SerialQueue>(queueLabel)), queue_(*ownQueue_), files_(rootDirectory) {}

// The task holds its own copy of the files' root, so it stays valid after the store is gone.
template <typename Result, typename Work> void LocalStore::run(Executor& caller, Work work, Completion<Result> done) {
  queue_.post([files = files_, &caller, work = std::move(work), done = std::move(done)]() mutable {
    Result result = work(files);
    caller.post([result = std::move(result), done = std::move(done)]() mutable { done(std::move(result)); });
  });
}

void LocalStore::loadSettings(Executor& caller, Completion<AppSettings> done) {
  run<AppSettings>(
      caller, [](const StoreFiles& files) { return files.loadSettings(); }, std::move(done));
}

void LocalStore::saveSettings(AppSettings settings, Executor& caller, Completion<StoreOutcome> done) {
  run<StoreOutcome>(
      caller, [settings](const StoreFiles& files) { return attempt([&] { files.saveSettings(settings); }); },
      std::move(done));
}

void LocalStore::loadProgressions(Executor& caller, Completion<std::vector<SavedProgression>> done) {
  run<std::vector<SavedProgression>>(
      caller, [](const StoreFiles& files) { return files.loadProgressions(); }, std::move(done));
}

void LocalStore::saveProgressions(std::vector<SavedProgression> progressions, Executor& caller,
                                  Completion<StoreOutcome> done) {
  run<StoreOutcome>(
      caller,
      [progressions = std::move(progressions)](const StoreFiles& files) {
        return attempt([&] { files.saveProgressions(progressions); });
      },
      std::move(done));
}

void LocalStore::loadLoops(Executor& caller, Completion<std::vector<SavedLoop>> done) {
  run<std::vector<SavedLoop>>(
      caller, [](const StoreFiles& files) { return files.loadLoops(); }, std::move(done));
}

void LocalStore::saveLoops(std::vector<SavedLoop> loops, Executor& caller, Completion<StoreOutcome> done) {
  run<StoreOutcome>(
      caller, [loops = std::move(loops)](const StoreFiles& files) { return attempt([&] { files.saveLoops(loops); }); },
      std::move(done));
}

void LocalStore::duplicateLoop(SavedLoop loop, Executor& caller, Completion<StoreResult<SavedLoop>> done) {
  run<StoreResult<SavedLoop>>(
      caller,
      [loop = std::move(loop)](const StoreFiles& files) {
        return attemptValue<SavedLoop>([&] { return files.duplicateLoop(loop); });
      },
      std::move(done));
}

void LocalStore::deleteAudio(Uuid loopID, Executor& caller, Completion<StoreOutcome> done) {
  run<StoreOutcome>(
      caller, [loopID](const StoreFiles& files) { return attempt([&] { files.deleteAudio(loopID); }); },
      std::move(done));
}

void LocalStore::pruneAudio(SavedLoop loop, Executor& caller, Completion<StoreOutcome> done) {
  run<StoreOutcome>(
      caller, [loop = std::move(loop)](const StoreFiles& files) { return attempt([&] { files.pruneAudio(loop); }); },
      std::move(done));
}

void LocalStore::cleanupOrphanedAudio(std::unordered_set<Uuid> validLoopIDs, Executor& caller,
                                      Completion<StoreOutcome> done) {
  run<StoreOutcome>(
      caller,
      [validLoopIDs = std::move(validLoopIDs)](const StoreFiles& files) {
        return attempt([&] { files.cleanupOrphanedAudio(validLoopIDs); });
      },
      std::move(done));
}

void LocalStore::exportURL(SavedLoop loop, Executor& caller, Completion<StoreResult<std::filesystem::path>> done) {
  run<StoreResult<std::filesystem::path>>(
      caller,
      [loop = std::move(loop)](const StoreFiles& files) {
        return attemptValue<std::filesystem::path>([&] { return files.exportURL(loop); });
      },
      std::move(done));
}
