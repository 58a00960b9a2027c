/*
 * Runs store operations on one executor and hands each result back on the caller's. Public calls
 * go through load() or save(), or straight to read() or write(); write() is itself read() with a
 * gate in front that takes the lock and compares stamps. The tasks share one Session, whose stamps
 * link them: a load or save records what its file was, and a later write that rests on that file
 * is refused once it differs. A list should therefore be loaded before it is saved, because a file
 * without a recorded stamp passes the check.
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
    // Result has to convert from both what the operation returns and a StoreError, so that one
    // type carries success and failure.
    return operation();
  } catch (...) {
    return StoreError::fromCurrentException();
  }
}

template <typename Value, typename Operation> StoreLoad<Value> attemptLoad(Operation operation) {
  try {
    return operation();
  } catch (...) {
    // Unlike attempt(), this hands over a default-built load together with the error, so the
    // caller still has something to go on with.
    StoreLoad<Value> failed;
    failed.error = StoreError::fromCurrentException();
    return failed;
  }
}

template <typename Operation> StoreOutcome attemptOutcome(Operation operation) {
  try {
    operation();
    // An empty outcome means success; only a failure puts a value in it.
    return std::nullopt;
  } catch (...) {
    return StoreError::fromCurrentException();
  }
}

} // namespace

// The session starts without a lock and without stamps; both wait for the first tasks that need
// them.
LocalStore::LocalStore(Executor& queue, const std::optional<std::filesystem::path>& rootDirectory,
                       std::filesystem::path temporaryDirectory)
    : queue_(queue), session_(std::make_shared<Session>(
                         Session{StoreFiles(rootDirectory, std::move(temporaryDirectory)), std::nullopt, {}})) {}

// Members are initialised in the order the class declares them, so ownQueue_ must stay declared
// before queue_, which dereferences it here.
LocalStore::LocalStore(const std::optional<std::filesystem::path>& rootDirectory)
    : ownQueue_(std::make_unique<SerialQueue>(queueLabel)), queue_(*ownQueue_),
      session_(std::make_shared<Session>(Session{StoreFiles(rootDirectory), std::nullopt, {}})) {}

template <typename Result, typename Work> void LocalStore::read(Executor& caller, Work work, Completion<Result> done) {
  // The task holds the session by shared pointer and never touches the store itself, so it can
  // outlive the store. Whatever work throws would leave before `done` is posted, so the work
  // passed in has to turn its failures into a Result.
  queue_.post([session = session_, &caller, work = std::move(work), done = std::move(done)]() mutable {
    Result result = work(*session);
    caller.post([result = std::move(result), done = std::move(done)]() mutable { done(std::move(result)); });
  });
}

// Store queue.
void LocalStore::Session::noteSeen(const char* name) {
  const std::optional<std::filesystem::path> path = files.pathOf(name);
  // An empty stamp is recorded too and means "seen as absent", which is not the same as having no
  // entry. If a load finds no file and another program then creates one, the empty stamp no longer
  // matches and the save is refused. When the file cannot be examined this throws before the map
  // changes, so the earlier entry stays.
  seen.insert_or_assign(name, path ? FileStamp::of(*path) : std::nullopt);
}

// Store queue: a file never read is no basis for anything, so it cannot have changed under one.
bool LocalStore::Session::changedSinceSeen(const char* name) const {
  const auto found = seen.find(name);
  if (found == seen.end()) return false;
  const std::optional<std::filesystem::path> path = files.pathOf(name);
  // Two empty stamps are equal and an empty one differs from any real one, so a file deleted since
  // it was seen counts as changed as well.
  return (path ? FileStamp::of(*path) : std::nullopt) != found->second;
}

// Writing needs the store's lock; once taken it is kept, and what crashed writes left behind goes.
template <typename Result, typename Work>
void LocalStore::write(Executor& caller, Basis basis, Work work, Completion<Result> done) {
  read<Result>(
      caller,
      [basis, work = std::move(work)](Session& session) mutable -> Result {
        try {
          // A failed attempt leaves the lock empty, so the next write tries again and succeeds
          // once the other process has let go.
          if (!session.lock) {
            session.lock = StoreLock::tryAcquire(session.files.directory());
            // Only the lock's holder may do this: without it, a temporary file could belong to a
            // write another process has under way.
            if (session.lock) session.files.removeWriteLeftovers();
          }
          if (!session.lock) return StoreError::storeInUse();
          // Compared after the lock is held; before that, another process using the store could
          // still write between the comparison and the save.
          if (basis.file != nullptr && session.changedSinceSeen(basis.file))
            return StoreError::changedElsewhere(basis.file);
        } catch (...) {
          return StoreError::fromCurrentException();
        }
        // Runs outside the try block, so the work does its own catching through attempt() or
        // attemptOutcome().
        return work(session);
      },
      std::move(done));
}

// The file's stamp is taken before it is read: a write that comes between is then seen as a change.
template <typename Value, typename Load>
void LocalStore::load(const char* name, Executor& caller, Load loadFile, Completion<StoreLoad<Value>> done) {
  // The name is captured as a bare pointer and must outlive the queued task, which suits constants
  // but not a temporary string.
  read<StoreLoad<Value>>(
      caller,
      [name, loadFile = std::move(loadFile)](Session& session) {
        return attemptLoad<Value>([&] {
          session.noteSeen(name);
          return loadFile(session.files);
        });
      },
      std::move(done));
}

template <typename Save>
void LocalStore::save(const char* name, Executor& caller, Save saveFile, Completion<StoreResult<KeptAside>> done) {
  write<StoreResult<KeptAside>>(
      caller, {name},
      [name, saveFile = std::move(saveFile)](Session& session) {
        return attempt<StoreResult<KeptAside>>([&] {
          KeptAside keptAside = saveFile(session.files);
          // Without a fresh stamp the store would take its own write for a foreign one. A load
          // notes stamp A and the save leaves stamp B; noting B lets the next save compare B with
          // B and go ahead.
          session.noteSeen(name);
          return keptAside;
        });
      },
      std::move(done));
}

void LocalStore::takeLock(Executor& caller, Completion<StoreOutcome> done) {
  // The work does nothing because the gate in write() has already taken the lock; the empty basis
  // skips the stamp comparison.
  write<StoreOutcome>(caller, {}, [](const Session&) { return StoreOutcome(); }, std::move(done));
}

void LocalStore::loadSettings(Executor& caller, Completion<StoreLoad<AppSettings>> done) {
  load<AppSettings>(
      StoreFiles::settingsFile, caller, [](const StoreFiles& files) { return files.loadSettings(); }, std::move(done));
}

void LocalStore::loadProgressions(Executor& caller, Completion<StoreLoad<std::vector<SavedProgression>>> done) {
  load<std::vector<SavedProgression>>(
      StoreFiles::progressionsFile, caller, [](const StoreFiles& files) { return files.loadProgressions(); },
      std::move(done));
}

void LocalStore::loadLoops(Executor& caller, Completion<StoreLoad<std::vector<SavedLoop>>> done) {
  load<std::vector<SavedLoop>>(
      StoreFiles::loopsFile, caller, [](const StoreFiles& files) { return files.loadLoops(); }, std::move(done));
}

void LocalStore::saveSettings(AppSettings settings, Executor& caller, Completion<StoreResult<KeptAside>> done) {
  save(
      StoreFiles::settingsFile, caller,
      [settings = std::move(settings)](const StoreFiles& files) { return files.saveSettings(settings); },
      std::move(done));
}

void LocalStore::saveProgressions(std::vector<SavedProgression> progressions, Executor& caller,
                                  Completion<StoreResult<KeptAside>> done) {
  save(
      StoreFiles::progressionsFile, caller,
      [progressions = std::move(progressions)](const StoreFiles& files) {
        return files.saveProgressions(progressions);
      },
      std::move(done));
}

void LocalStore::saveLoops(std::vector<SavedLoop> loops, Executor& caller, Completion<StoreResult<KeptAside>> done) {
  save(
      StoreFiles::loopsFile, caller,
      [loops = std::move(loops)](const StoreFiles& files) { return files.saveLoops(loops); }, std::move(done));
}

void LocalStore::duplicateLoop(SavedLoop loop, Executor& caller, Completion<StoreResult<SavedLoop>> done) {
  // The empty basis means that a loops file changed elsewhere does not stop this, though the lock
  // is still required.
  write<StoreResult<SavedLoop>>(
      caller, {},
      [loop = std::move(loop)](const Session& session) {
        return attempt<StoreResult<SavedLoop>>([&] { return session.files.duplicateLoop(loop); });
      },
      std::move(done));
}

void LocalStore::deleteAudio(Uuid loopID, Executor& caller, Completion<StoreOutcome> done) {
  // Another program's newer list may name audio that this store's list does not, so removal is
  // refused once the loops file has changed.
  write<StoreOutcome>(
      caller, {StoreFiles::loopsFile},
      [loopID](const Session& session) { return attemptOutcome([&] { session.files.deleteAudio(loopID); }); },
      std::move(done));
}

void LocalStore::pruneAudio(SavedLoop loop, std::unordered_set<Uuid> layersBeingFinalised, Executor& caller,
                            Completion<StoreOutcome> done) {
  // Queued after the loop's save, this compares against the stamp that save noted.
  write<StoreOutcome>(
      caller, {StoreFiles::loopsFile},
      [loop = std::move(loop), layersBeingFinalised = std::move(layersBeingFinalised)](const Session& session) {
        return attemptOutcome([&] { session.files.pruneAudio(loop, layersBeingFinalised); });
      },
      std::move(done));
}

void LocalStore::cleanupOrphanedAudio(std::vector<SavedLoop> loops, Executor& caller,
                                      Completion<StoreResult<std::vector<std::filesystem::path>>> done) {
  using Result = StoreResult<std::vector<std::filesystem::path>>;
  // The loops file must have been loaded through this store first: with no stamp recorded, the
  // gate cannot tell that the list passed in is out of date.
  write<Result>(
      caller, {StoreFiles::loopsFile},
      [loops = std::move(loops)](const Session& session) {
        return attempt<Result>([&] { return session.files.cleanupOrphanedAudio(loops); });
      },
      std::move(done));
}

// Export writes only into the temporary folder, so it needs no lock.
void LocalStore::exportURL(SavedLoop loop, Executor& caller, Completion<StoreResult<std::filesystem::path>> done) {
  using Result = StoreResult<std::filesystem::path>;
  // Going through read() also skips the stamp comparison, so an export works while another process
  // holds the lock.
  read<Result>(
      caller,
      [loop = std::move(loop)](const Session& session) {
        return attempt<Result>([&] { return session.files.exportURL(loop); });
      },
      std::move(done));
}

} // namespace zemtrio
