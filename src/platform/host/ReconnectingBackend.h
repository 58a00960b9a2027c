#pragma once

#include "platform/backend/Backend.h"
#include "platform/midi/SwitchingMIDIPlatform.h"
#include "platform/runtime/Executor.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/runtime/TaskHandle.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// The backend a program keeps for its whole run: the server's while one runs (JACK or PipeWire, ServerOpener),
// the simulated one while none does. A server that goes away is noticed within a watch interval and opened
// again at once if it is back (a server that changed its rate is), else the simulated backend takes its place
// (no MIDI devices, sound discarded, nothing blocked); a server that starts, or comes back, is opened within one.
// A server whose libraries are missing is looked for all the same: they may be installed later. The MIDI platform
// stays the same object throughout (a switch is a MIDI notification, and endpoints get new references); the
// audio graph is the current backend's, and a switch raises a reset on the new one.
class ReconnectingBackend final : public Backend {
public:
  // A running server's backend; or none, and the route text that says why (no server runs, its libraries could
  // not be loaded). Never throws.
  struct Opened {
    std::shared_ptr<Backend> backend;
    std::string whyNone;
  };
  using Opener = std::function<Opened(bool connectPorts)>;
  using SimulatedMaker = std::function<std::shared_ptr<Backend>(const std::string& route)>;
  static constexpr double watchInterval = 1;

  // Watches on `watcher` (a ManualExecutor in tests), which must outlive the backend. `simulated` makes the
  // stand-in for when no server runs, with the route text it is given. Notifications go to `events`.
  ReconnectingBackend(Executor& events, Executor& watcher, Opener openServer, SimulatedMaker simulated,
                      bool connectPorts);
  // Watches on a thread of its own; opens the server through its module with `options`.
  ReconnectingBackend(Executor& events, const BackendOptions& options);
  ~ReconnectingBackend() override;

  // The current backend's graph; valid while this backend lives.
  AudioGraph& audio() noexcept override;
  MIDIPlatform& midi() noexcept override { return midi_; }
  bool isSimulated() const noexcept override;
  std::string serverName() const override;
  // Kept across switches: the new graph gets it, and a reset.
  void setAudioNotificationHandler(AudioGraph::NotificationHandler handler) override;
  // The current server's backend, and every one opened later.
  void setConnectsPorts(bool connects) override;
  std::vector<CaptureSource> captureSources() override;
  void setKeyboardAudio(const KeyboardAudioChoice& choice, const std::optional<KeyboardIdentity>& keyboard) override;
  std::optional<CaptureSource> keyboardAudioFor(const KeyboardAudioChoice& choice,
                                                const std::optional<KeyboardIdentity>& keyboard) override;

private:
  void start();
  void watch();
  void use(std::shared_ptr<Backend> backend);
  std::shared_ptr<Backend> current() const;
  std::shared_ptr<Backend> opened(Opened opened);

  Opener openServer_;
  std::atomic<bool> connectsPorts_;
  SimulatedMaker simulated_;
  SwitchingMIDIPlatform midi_;
  mutable std::mutex mutex_;
  std::shared_ptr<Backend> current_;
  AudioGraph::NotificationHandler audioHandler_;
  KeyboardAudioChoice keyboardAudio_;
  std::optional<KeyboardIdentity> keyboard_;
  std::vector<std::shared_ptr<AudioGraph>> replacedGraphs_;
  std::unique_ptr<SerialQueue> ownWatcher_;
  Executor* watcher_ = nullptr;
  TaskHandle watching_;
};

} // namespace zemtrio
