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
#include <vector>

namespace zemtrio {

// The backend a program keeps for its whole run: JACK while a server runs, the simulated one while none does. A
// server that goes away is noticed within a watch interval and the simulated backend takes its place (no MIDI
// devices, sound discarded, nothing blocked); a server that starts, or comes back, is opened within one. The MIDI
// platform stays the same object throughout (a switch is a MIDI notification, and endpoints get new
// references); the audio graph is the current backend's, and a switch raises a reset on the new one.
class ReconnectingBackend final : public Backend {
public:
  // A running server's backend, or nothing; its audio ports joined to the system's when asked to.
  using Opener = std::function<std::shared_ptr<Backend>(bool connectPorts)>;
  static constexpr double watchInterval = 1;

  // Watches on `watcher` (a ManualExecutor in tests), which must outlive the backend. `simulated` makes the
  // stand-in for when no server runs, with the route text it is given. Notifications go to `events`.
  ReconnectingBackend(Executor& events, Executor& watcher, Opener openServer,
                      std::function<std::shared_ptr<Backend>(const char* route)> simulated, bool connectPorts);
  // Watches on a thread of its own; opens JACK through its module with `options`.
  ReconnectingBackend(Executor& events, const BackendOptions& options);
  ~ReconnectingBackend() override;

  // The current backend's graph; valid while this backend lives.
  AudioGraph& audio() noexcept override;
  MIDIPlatform& midi() noexcept override { return midi_; }
  bool isSimulated() const noexcept override;
  // Kept across switches: the new graph gets it, and a reset.
  void setAudioNotificationHandler(AudioGraph::NotificationHandler handler) override;
  // The current server's backend, and every one opened later.
  void setConnectsPorts(bool connects) override;

private:
  void start();
  void watch();
  void use(std::shared_ptr<Backend> backend);
  std::shared_ptr<Backend> current() const;

  Opener openServer_;
  std::atomic<bool> connectsPorts_;
  std::function<std::shared_ptr<Backend>(const char* route)> simulated_;
  SwitchingMIDIPlatform midi_;
  mutable std::mutex mutex_;
  std::shared_ptr<Backend> current_;
  AudioGraph::NotificationHandler audioHandler_;
  std::vector<std::shared_ptr<AudioGraph>> replacedGraphs_;
  std::unique_ptr<SerialQueue> ownWatcher_;
  Executor* watcher_ = nullptr;
  TaskHandle watching_;
};

} // namespace zemtrio
