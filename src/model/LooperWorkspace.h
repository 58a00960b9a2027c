#pragma once

#include "model/AppEnvironment.h"
#include "model/AppWorkspace.h"
#include "model/ModelServices.h"

#include "core/Uuid.h"
#include "looper/MIDILooper.h"
#include "loops/KeptPhrase.h"
#include "loops/KeyboardHistory.h"
#include "loops/PhraseChoice.h"
#include "loops/SavedLoop.h"
#include "midi/MIDIMessage.h"
#include "platform/runtime/ChangeSignal.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace zemtrio {

// The looper's side of the app: which main screen shows (learning, or the looper), the live looper, made on first
// use and heard from then on, and the looper's audio, prepared when the looper opens and left when it closes or the
// keyboard goes. The looper screen reads the looper and the workspace here.
//
// Main executor. Made with make(); the audio's preparation holds the part weakly.
class LooperWorkspace : public std::enable_shared_from_this<LooperWorkspace> {
public:
  static std::shared_ptr<LooperWorkspace> make(const AppEnvironment& environment, ModelServices& services,
                                               ChangeSignal& changed);
  LooperWorkspace(const LooperWorkspace&) = delete;
  LooperWorkspace& operator=(const LooperWorkspace&) = delete;

  AppWorkspace workspace() const noexcept { return workspace_; }
  // Made on first use.
  MIDILooper& looper();
  // The loop the looper holds; none before the looper is made.
  const SavedLoop* currentLoop() const;
  // The looper records the keyboard: it opens only while a keyboard that sends is connected.
  bool hasKeyboard() const;

  // The looper shown, and its audio prepared.
  void show();
  // The looper shown with `loop` in place of what it held.
  void show(const SavedLoop& loop);
  // Back to learning: the looper's playback stops and its audio is left.
  void leave();
  // Learning shows; the looper and its audio stay as they are.
  void showLearn();
  // The keyboard went: the looper stops, its audio is left, and learning shows.
  void keyboardGone();

  // ----- The looper, once made, and the keyboard's recent past -----
  // Every message is kept (while keeping is on) and goes to the looper.
  void receive(const MIDIMessage& message);
  // Keeping on or off (off forgets what was kept) and for how long: 1, 5 or 10 minutes.
  void setKeeping(bool on, int minutes);
  // The part of what was kept that `choice` names, as a new loop at the looper's tempo when it has no steady beat;
  // none when nothing was played there.
  std::optional<KeptPhrase> keep(PhraseChoice choice);
  void stopPlayback();
  void updateCurrentLoop(const SavedLoop& loop);
  // Clears the looper when it holds the loop `id`.
  void clearLoop(const Uuid& id);

private:
  LooperWorkspace(const AppEnvironment& environment, ModelServices& services, ChangeSignal& changed);

  void prepareLoopAudio();
  std::optional<std::filesystem::path> loopStoreRoot() const;

  const AppEnvironment& environment_;
  MIDIService& midi_;
  NativeAudioEngine& audio_;
  ChangeSignal& changed_;

  AppWorkspace workspace_ = AppWorkspace::learn;
  std::shared_ptr<MIDILooper> looper_;
  bool keeping_ = true;
  KeyboardHistory kept_;
};

} // namespace zemtrio
