#pragma once

#include "loops/SavedLoop.h"
#include "platform/runtime/Executor.h"
#include "platform/runtime/SerialQueue.h"
#include "progression/SavedProgression.h"
#include "core/Uuid.h"
#include "store/AppSettings.h"
#include "store/FileStamp.h"
#include "store/StoreFiles.h"
#include "store/StoreLoad.h"
#include "store/StoreLock.h"
#include "store/StoreResult.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace zemtrio {

// Everything the user creates, kept as files: settings, saved progressions, saved loops and their audio.
// Operations run one at a time, in call order, on the store's own serial executor; each hands its result to
// `done` on the caller's executor, which must outlive the operation. Any thread may call them.
// The first operation that writes takes the store's lock (StoreLock) and keeps it for the store's life; while
// another process holds it, writing operations fail with the store's "in use" error and loading still works.
// A save rests on what was read: a list file that another program wrote after this store read it (while this
// one did not hold the lock) is never written over; the save, and any removal of audio, fails with the store's
// "changed elsewhere" error instead, and the file stays as the other program left it. Whoever takes the lock
// removes the temporary files that interrupted writes left behind.
class LocalStore {
public:
  template <typename Result> using Completion = std::function<void(Result)>;

  // Runs on `queue` (a ManualExecutor in tests), which must outlive the store; exports go to `temporaryDirectory`.
  explicit LocalStore(Executor& queue, const std::optional<std::filesystem::path>& rootDirectory = std::nullopt,
                      std::filesystem::path temporaryDirectory = std::filesystem::temp_directory_path());
  // Runs on a serial queue of its own.
  explicit LocalStore(const std::optional<std::filesystem::path>& rootDirectory = std::nullopt);
  LocalStore(const LocalStore&) = delete;
  LocalStore& operator=(const LocalStore&) = delete;

  // Takes the store's lock now (the app holds it from start-up on); fails with the "in use" error while another
  // process holds it.
  void takeLock(Executor& caller, Completion<StoreOutcome> done);
  // A missing file loads as defaults or an empty list, a damaged one as what could be read of it (with the
  // damage named), one that cannot be read at all as defaults with the error.
  void loadSettings(Executor& caller, Completion<StoreLoad<AppSettings>> done);
  void loadProgressions(Executor& caller, Completion<StoreLoad<std::vector<SavedProgression>>> done);
  void loadLoops(Executor& caller, Completion<StoreLoad<std::vector<SavedLoop>>> done);
  // Each save keeps a damaged file aside before replacing it, and says where.
  void saveSettings(AppSettings settings, Executor& caller, Completion<StoreResult<KeptAside>> done);
  void saveProgressions(std::vector<SavedProgression> progressions, Executor& caller,
                        Completion<StoreResult<KeptAside>> done);
  void saveLoops(std::vector<SavedLoop> loops, Executor& caller, Completion<StoreResult<KeptAside>> done);

  void duplicateLoop(SavedLoop loop, Executor& caller, Completion<StoreResult<SavedLoop>> done);
  void deleteAudio(Uuid loopID, Executor& caller, Completion<StoreOutcome> done);
  // After the loop is saved; its stems still being written are kept (StoreFiles::pruneAudio).
  void pruneAudio(SavedLoop loop, std::unordered_set<Uuid> layersBeingFinalised, Executor& caller,
                  Completion<StoreOutcome> done);
  // Once at start-up, with the loops loaded then: where the audio no loop names was moved to.
  void cleanupOrphanedAudio(std::vector<SavedLoop> loops, Executor& caller,
                            Completion<StoreResult<std::vector<std::filesystem::path>>> done);
  void exportURL(SavedLoop loop, Executor& caller, Completion<StoreResult<std::filesystem::path>> done);

private:
  // The files and the lock, shared with the tasks so that a task still queued when the store goes stays valid.
  // Touched only on the store's queue.
  struct Session {
    StoreFiles files;
    std::optional<StoreLock> lock;
    // What each list file was when this store last read or wrote it.
    std::map<std::string, std::optional<FileStamp>, std::less<>> seen;

    void noteSeen(const char* name);
    bool changedSinceSeen(const char* name) const;
  };
  // The file a write rests on: the list file it rewrites, or the loops file whose list tells which audio is
  // whose; none for a write that rests on nothing read.
  struct Basis {
    const char* file = nullptr;
  };

  template <typename Result, typename Work> void read(Executor& caller, Work work, Completion<Result> done);
  template <typename Result, typename Work>
  void write(Executor& caller, Basis basis, Work work, Completion<Result> done);
  template <typename Value, typename Load>
  void load(const char* name, Executor& caller, Load loadFile, Completion<StoreLoad<Value>> done);
  template <typename Save>
  void save(const char* name, Executor& caller, Save saveFile, Completion<StoreResult<KeptAside>> done);

  std::unique_ptr<SerialQueue> ownQueue_;
  Executor& queue_;
  std::shared_ptr<Session> session_;
};

} // namespace zemtrio
