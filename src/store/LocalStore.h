#pragma once

#include "looper/SavedLoop.h"
#include "platform/Executor.h"
#include "platform/SerialQueue.h"
#include "progression/SavedProgression.h"
#include "progression/Uuid.h"
#include "store/AppSettings.h"
#include "store/StoreFiles.h"
#include "store/StoreResult.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

// Everything the user creates, kept as files: settings, saved progressions, saved loops and their audio.
// Operations run one at a time, in call order, on the store's own serial executor; each hands its result to
// `done` on the caller's executor, which must outlive the operation. Any thread may call them.
class LocalStore {
public:
  template <typename Result> using Completion = std::function<void(Result)>;

  // Runs on `queue` (a ManualExecutor in tests), which must outlive the store.
  explicit LocalStore(Executor& queue, const std::optional<std::filesystem::path>& rootDirectory = std::nullopt);
  // Runs on a serial queue of its own.
  explicit LocalStore(const std::optional<std::filesystem::path>& rootDirectory = std::nullopt);
  LocalStore(const LocalStore&) = delete;
  LocalStore& operator=(const LocalStore&) = delete;

  // Loading never fails: defaults or an empty list stand for a missing or unreadable file.
  void loadSettings(Executor& caller, Completion<AppSettings> done);
  void saveSettings(AppSettings settings, Executor& caller, Completion<StoreOutcome> done);
  void loadProgressions(Executor& caller, Completion<std::vector<SavedProgression>> done);
  void saveProgressions(std::vector<SavedProgression> progressions, Executor& caller, Completion<StoreOutcome> done);
  void loadLoops(Executor& caller, Completion<std::vector<SavedLoop>> done);
  void saveLoops(std::vector<SavedLoop> loops, Executor& caller, Completion<StoreOutcome> done);

  void duplicateLoop(SavedLoop loop, Executor& caller, Completion<StoreResult<SavedLoop>> done);
  void deleteAudio(Uuid loopID, Executor& caller, Completion<StoreOutcome> done);
  void pruneAudio(SavedLoop loop, Executor& caller, Completion<StoreOutcome> done);
  void cleanupOrphanedAudio(std::unordered_set<Uuid> validLoopIDs, Executor& caller, Completion<StoreOutcome> done);
  void exportURL(SavedLoop loop, Executor& caller, Completion<StoreResult<std::filesystem::path>> done);

private:
  template <typename Result, typename Work> void run(Executor& caller, Work work, Completion<Result> done);

  std::unique_ptr<SerialQueue> ownQueue_;
  Executor& queue_;
  StoreFiles files_;
};
