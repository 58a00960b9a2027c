#pragma once

#include "model/ErrorAlert.h"
#include "model/LooperWorkspace.h"
#include "model/ModelServices.h"

#include "core/Uuid.h"
#include "loops/SavedLoop.h"
#include "platform/runtime/ChangeSignal.h"
#include "platform/runtime/Executor.h"
#include "platform/runtime/PlatformError.h"
#include "progression/ProgressionStep.h"
#include "progression/SavedProgression.h"
#include "theory/KeyState.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// The saved progressions and loops as the lists show them, each change written to the store at once (a write that
// fails says so in the alert), and the waits for the user's word: a loop that would replace one not saved, and the
// exported file to share. The loops are the looper's: saving takes the loop it holds.
//
// Main executor: the calls and the store's completions. Made with make(); the completions hold the part weakly.
class SavedItems : public std::enable_shared_from_this<SavedItems> {
public:
  static constexpr const char* loopSaveFailed = "Loop save failed: ";
  static constexpr const char* loopDuplicationFailed = "Loop duplication failed: ";
  static constexpr const char* loopDeletionFailed = "Loop deletion failed: ";
  static constexpr const char* midiExportFailed = "MIDI export failed: ";
  static constexpr const char* progressionsSaveFailed = "Saving progressions failed: ";

  // Opens a loaded loop in the looper, in place of what it held.
  using OpenLoop = std::function<void(const SavedLoop& loop)>;

  static std::shared_ptr<SavedItems> make(Executor& main, ModelServices& services, LooperWorkspace& looper,
                                          ChangeSignal& changed, ErrorAlert& alert, OpenLoop open);
  SavedItems(const SavedItems&) = delete;
  SavedItems& operator=(const SavedItems&) = delete;

  const std::vector<SavedProgression>& progressions() const noexcept { return progressions_; }
  const std::vector<SavedLoop>& loops() const noexcept { return loops_; }
  const std::optional<SavedLoop>& loopAwaitingConfirmation() const noexcept { return loopAwaitingConfirmation_; }
  const std::optional<std::filesystem::path>& exportURL() const noexcept { return exportURL_; }
  // The lists as start-up read them.
  void assign(std::vector<SavedProgression> progressions, std::vector<SavedLoop> loops);

  // ----- Progressions; new ones go first -----
  // Nothing without steps.
  void saveProgression(const std::string& name, const KeyState& key, const std::vector<ProgressionStep>& steps);
  void deleteProgression(const Uuid& id);
  // The entries at these positions of the list as shown (positions outside it are ignored).
  void deleteProgressions(const std::vector<std::size_t>& positions);

  // ----- Loops -----
  // The looper's loop, named `name` unless that is blank; then its audio that no layer names is pruned.
  void saveCurrentLoop(const std::optional<std::string>& name);
  // True when the looper holds a loop that is not in the saved loops as it stands.
  bool hasUnsavedLoop() const;
  // Opens `loop` while a keyboard is connected; while the looper holds a loop not saved as it stands, `loop` waits
  // in loopAwaitingConfirmation() for confirmLoadLoop() or cancelLoadLoop().
  void loadLoop(const SavedLoop& loop);
  void confirmLoadLoop();
  void cancelLoadLoop();
  // The copy joins the list once the store made it; a copy the store refused to list is taken out again.
  void duplicateLoop(const SavedLoop& loop);
  // Out of the list, out of the looper when it holds it, then its audio deleted.
  void deleteLoop(const Uuid& id);
  // The loop as a MIDI file, in exportURL() until dismissed.
  void exportLoop(const SavedLoop& loop);
  void dismissExport();
  // A saved progression of the looper's chords, named as the loop and in its key; the loop is saved naming it.
  void createProgressionFromCurrentLoop();

private:
  SavedItems(Executor& main, ModelServices& services, LooperWorkspace& looper, ChangeSignal& changed, ErrorAlert& alert,
             OpenLoop open);

  // What follows a write of the loops, while the part lives.
  using After = std::function<void(SavedItems&)>;

  void persistProgressions();
  void listCopy(SavedLoop copy);
  // Writes the loops as listed: `written` follows a write that succeeded; a refused one runs `refused`, then says
  // so with `failure` in front.
  void writeLoops(std::vector<SavedLoop> list, const char* failure, After written, After refused = {});
  void reportFailure(const char* prefix, const PlatformError& error);
  // A completion of the store that says so, with `prefix` in front, when the operation failed.
  LocalStore::Completion<StoreOutcome> reportingFailure(const char* prefix);
  void setExportURL(std::optional<std::filesystem::path> url);

  Executor& main_;
  LocalStore& store_;
  NativeAudioEngine& audio_;
  LooperWorkspace& looper_;
  ChangeSignal& changed_;
  ErrorAlert& alert_;
  OpenLoop open_;

  std::vector<SavedProgression> progressions_;
  std::vector<SavedLoop> loops_;
  std::optional<SavedLoop> loopAwaitingConfirmation_;
  std::optional<std::filesystem::path> exportURL_;
};

} // namespace zemtrio
