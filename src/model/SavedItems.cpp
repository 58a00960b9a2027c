/*
 * Keeps the lists of saved progressions and loops in memory and writes them to the store after
 * each edit. An edit builds a new list, publishes it so the screens change at once, and then hands
 * it to the store, whose answer comes back on the main executor. For loops, work on audio files
 * follows only once the list has been written. The looper holds the loop being worked on, so
 * saving, deleting and converting change both it and the list, and loading compares the two before
 * replacing anything.
 */
#include "model/SavedItems.h"

#include "model/Prepended.h"
#include "model/Publish.h"
#include "model/WhileAlive.h"

#include "core/Date.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>
#include <utility>

namespace zemtrio {

namespace {

// Empty text counts as blank, since all_of is true over nothing. The unsigned char parameter
// matters: isspace is undefined for negative values, which bytes of UTF-8 text can have where char
// is signed.
bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

std::unordered_set<Uuid> asSet(const std::vector<Uuid>& ids) { return {ids.begin(), ids.end()}; }

} // namespace

std::shared_ptr<SavedItems> SavedItems::make(Executor& main, ModelServices& services, LooperWorkspace& looper,
                                             ChangeSignal& changed, ErrorAlert& alert, OpenLoop open) {
  return std::shared_ptr<SavedItems>(new SavedItems(main, services, looper, changed, alert, std::move(open)));
}

SavedItems::SavedItems(Executor& main, ModelServices& services, LooperWorkspace& looper, ChangeSignal& changed,
                       ErrorAlert& alert, OpenLoop open)
    : main_(main), store_(*services.store), audio_(*services.audio), looper_(looper), changed_(changed), alert_(alert),
      open_(std::move(open)) {}

void SavedItems::assign(std::vector<SavedProgression> progressions, std::vector<SavedLoop> loops) {
  publish(changed_, progressions_, std::move(progressions));
  publish(changed_, loops_, std::move(loops));
}

void SavedItems::reportFailure(const char* prefix, const PlatformError& error) {
  alert_.show(prefix + error.localizedDescription());
}

void SavedItems::saveProgression(const std::string& name, const KeyState& key,
                                 const std::vector<ProgressionStep>& steps) {
  if (steps.empty()) return;
  SavedProgression saved;
  saved.name = name;
  saved.tonic = key.tonic;
  saved.mode = key.mode;
  saved.steps = steps;
  saved.updatedAt = Date::now();
  publish(changed_, progressions_, prepended(std::move(saved), progressions_));
  persistProgressions();
}

// An id that is not in the list changes nothing and emits nothing, but the list is still written.
void SavedItems::deleteProgression(const Uuid& id) {
  std::vector<SavedProgression> list = progressions_;
  std::erase_if(list, [&](const SavedProgression& saved) { return saved.id == id; });
  publish(changed_, progressions_, std::move(list));
  persistProgressions();
}

// Positions are read against the list as shown before any deletion: deleting one by one by position would shift
// the later positions onto other entries.
void SavedItems::deleteProgressions(const std::vector<std::size_t>& positions) {
  // With A, B, C and positions 0 and 1, the ids of A and B are collected and both go; erasing by
  // position in turn would take A and then C. A position given twice only repeats an id, which
  // does no harm.
  std::vector<Uuid> ids;
  for (std::size_t position : positions)
    if (position < progressions_.size()) ids.push_back(progressions_[position].id);
  // With no position inside the list there is nothing to erase, so the write is skipped too.
  if (ids.empty()) return;
  std::vector<SavedProgression> list = progressions_;
  std::erase_if(
      list, [&](const SavedProgression& saved) { return std::find(ids.begin(), ids.end(), saved.id) != ids.end(); });
  publish(changed_, progressions_, std::move(list));
  persistProgressions();
}

// The list as it stands is written at once, so writes reach the disk in the order of the edits.
void SavedItems::persistProgressions() {
  store_.saveProgressions(progressions_, main_,
                          whileAlive(weak_from_this(), [](SavedItems& items, StoreResult<KeptAside> result) {
                            // Only the error alternative is acted on. The list on screen keeps the
                            // edit even when its write failed.
                            if (const auto* error = std::get_if<PlatformError>(&result))
                              items.reportFailure(progressionsSaveFailed, *error);
                          }));
}

void SavedItems::saveCurrentLoop(const std::optional<std::string>& name) {
  const SavedLoop* current = looper_.currentLoop();
  if (!current) return;
  SavedLoop loop = *current;
  // A missing or blank name leaves the loop with the name it already has.
  if (name && !isBlank(*name)) loop.name = *name;
  loop.updatedAt = Date::now();
  std::vector<SavedLoop> list = loops_;
  const auto found = std::find_if(list.begin(), list.end(), [&](const SavedLoop& l) { return l.id == loop.id; });
  // A loop saved before is replaced where it stands, so saving again does not reorder the list; a
  // loop new to the list goes first.
  if (found != list.end())
    *found = loop;
  else
    list = prepended(loop, list);
  publish(changed_, loops_, list);
  // The looper gets the same name and date as the list entry. Without this its loop would differ
  // from the saved one, and hasUnsavedLoop() would report it as unsaved straight after the save.
  looper_.updateCurrentLoop(loop);
  // Pruning waits for the write to succeed, so a refused write leaves the audio alone. The layers
  // being finalised are read at that later moment, not when the save was asked for.
  writeLoops(std::move(list), loopSaveFailed, [loop](SavedItems& items) {
    items.store_.pruneAudio(loop, asSet(items.audio_.loopAudio().layersBeingFinalised()), items.main_,
                            items.reportingFailure(loopSaveFailed));
  });
}

bool SavedItems::hasUnsavedLoop() const {
  const SavedLoop* current = looper_.currentLoop();
  // The whole loop is compared, not just its id: a saved loop with a layer or name changed since
  // counts as unsaved.
  return current && std::find(loops_.begin(), loops_.end(), *current) == loops_.end();
}

// Loading replaces what the looper holds: a recording not saved as it stands waits for the user's word first.
void SavedItems::loadLoop(const SavedLoop& loop) {
  if (!looper_.hasKeyboard()) return;
  if (hasUnsavedLoop()) {
    publish(changed_, loopAwaitingConfirmation_, std::optional<SavedLoop>(loop));
    return;
  }
  open_(loop);
}

void SavedItems::confirmLoadLoop() {
  // Copied out before the field is cleared, because the copy is what gets opened. The request is
  // cleared even if the keyboard has gone in the meantime, in which case nothing opens.
  std::optional<SavedLoop> loop = loopAwaitingConfirmation_;
  publish(changed_, loopAwaitingConfirmation_, std::optional<SavedLoop>());
  if (loop && looper_.hasKeyboard()) open_(*loop);
}

void SavedItems::cancelLoadLoop() { publish(changed_, loopAwaitingConfirmation_, std::optional<SavedLoop>()); }

void SavedItems::duplicateLoop(const SavedLoop& loop) {
  // The list is untouched until the store returns the finished copy, so a failed duplication has
  // nothing to undo.
  store_.duplicateLoop(loop, main_, whileAlive(weak_from_this(), [](SavedItems& items, StoreResult<SavedLoop> result) {
                         if (const auto* error = std::get_if<PlatformError>(&result)) {
                           items.reportFailure(loopDuplicationFailed, *error);
                           return;
                         }
                         items.listCopy(std::get<SavedLoop>(std::move(result)));
                       }));
}

// A copy the store refused to list is not shown as saved.
void SavedItems::listCopy(SavedLoop copy) {
  // Taken before the copy is moved into the list; the refusal handler needs it to find the entry
  // again.
  const Uuid copyID = copy.id;
  std::vector<SavedLoop> list = prepended(std::move(copy), loops_);
  publish(changed_, loops_, list);
  writeLoops(std::move(list), loopDuplicationFailed, {}, [copyID](SavedItems& items) {
    // Starts from the list as it is when the refusal arrives, not from the one that was sent, so
    // edits made while the write was under way are kept and only the copy goes.
    std::vector<SavedLoop> kept = items.loops_;
    std::erase_if(kept, [&](const SavedLoop& entry) { return entry.id == copyID; });
    publish(items.changed_, items.loops_, kept);
  });
}

// The audio is deleted last, and only after the shortened list was written: if that write fails,
// the stored list may still name the loop, and its files are still there for it.
void SavedItems::deleteLoop(const Uuid& id) {
  std::vector<SavedLoop> list = loops_;
  std::erase_if(list, [&](const SavedLoop& loop) { return loop.id == id; });
  publish(changed_, loops_, list);
  looper_.clearLoop(id);
  writeLoops(std::move(list), loopDeletionFailed, [id](SavedItems& items) {
    items.store_.deleteAudio(id, items.main_, items.reportingFailure(loopDeletionFailed));
  });
}

void SavedItems::writeLoops(std::vector<SavedLoop> list, const char* failure, After written, After refused) {
  store_.saveLoops(std::move(list), main_,
                   whileAlive(weak_from_this(), [failure, written = std::move(written), refused = std::move(refused)](
                                                    SavedItems& items, StoreResult<KeptAside> result) {
                     const auto* error = std::get_if<PlatformError>(&result);
                     // Both handlers are optional, and calling an empty std::function throws,
                     // hence the checks. On a refusal the list is put right before the alert
                     // appears.
                     if (!error) {
                       if (written) written(items);
                       return;
                     }
                     if (refused) refused(items);
                     items.reportFailure(failure, *error);
                   }));
}

LocalStore::Completion<StoreOutcome> SavedItems::reportingFailure(const char* prefix) {
  return whileAlive(weak_from_this(), [prefix](SavedItems& items, StoreOutcome outcome) {
    // A filled outcome is the error; an empty one means success and stays silent.
    if (outcome) items.reportFailure(prefix, *outcome);
  });
}

void SavedItems::exportLoop(const SavedLoop& loop) {
  store_.exportURL(loop, main_,
                   whileAlive(weak_from_this(), [](SavedItems& items, StoreResult<std::filesystem::path> result) {
                     if (const auto* error = std::get_if<PlatformError>(&result)) {
                       items.reportFailure(midiExportFailed, *error);
                       return;
                     }
                     items.setExportURL(std::get<std::filesystem::path>(std::move(result)));
                   }));
}

void SavedItems::dismissExport() { setExportURL(std::nullopt); }

// Emplaced and reset in place: GCC -O3 warns falsely about moving a path out of an empty optional.
void SavedItems::setExportURL(std::optional<std::filesystem::path> url) {
  // Setting the same path again, or dismissing when nothing was exported, emits no change.
  if (exportURL_ == url) return;
  if (url)
    exportURL_.emplace(std::move(*url));
  else
    exportURL_.reset();
  changed_.emit();
}

void SavedItems::createProgressionFromCurrentLoop() {
  const SavedLoop* current = looper_.currentLoop();
  // A loop without analysed chords would give a progression with no steps, so none is made.
  if (!current || current->chordSegments.empty()) return;
  SavedLoop loop = *current;
  SavedProgression progression;
  progression.name = loop.name;
  // A loop without a key leaves the progression's tonic and mode at their defaults.
  if (loop.key) {
    progression.tonic = loop.key->tonic;
    progression.mode = loop.key->mode;
  }
  for (const AnalyzedChordSegment& segment : loop.chordSegments) {
    ProgressionStep step;
    step.name = segment.name;
    step.roman = segment.roman;
    progression.steps.push_back(std::move(step));
  }
  progression.updatedAt = Date::now();
  // The id has to be read here, because the next statement moves the progression into the list.
  loop.associatedProgressionID = progression.id;
  publish(changed_, progressions_, prepended(std::move(progression), progressions_));
  // This must come before saveCurrentLoop(), which fetches the loop from the looper again: in the
  // other order the saved loop would lack the link to its progression.
  looper_.updateCurrentLoop(loop);
  persistProgressions();
  // Passing no name keeps the loop's own, which the progression has just been given as well.
  saveCurrentLoop(std::nullopt);
}

} // namespace zemtrio
