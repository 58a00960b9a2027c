#pragma once

#include "model/AppModel.h"
#include "platform/backend/BackendOptions.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/SerialQueue.h"
#include "ui/QtMainExecutor.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace zemtrio {

// The application model on the live platform: the audio server while one runs, chosen as zemtrio-cli chooses it
// (a running jackd, else PipeWire natively; otherwise the simulated backend, whose route says so), the recordings,
// the main executor on Qt's GUI thread and a serial queue for each of the others.
// Made on the GUI thread, before the window; the model is not started.
class LiveApp {
public:
  struct Options {
    BackendOptions backend;
    // The data folder; none: the user's.
    std::optional<std::filesystem::path> storeFolder;
  };

  explicit LiveApp(const Options& options);
  ~LiveApp();
  LiveApp(const LiveApp&) = delete;
  LiveApp& operator=(const LiveApp&) = delete;

  AppModel& model() noexcept { return *model_; }

private:
  QtMainExecutor main_;
  SerialQueue midiState_;
  SerialQueue progression_;
  SerialQueue progressionMIDI_;
  SerialQueue loopMIDI_;
  SerialQueue ukulelePreview_;
  SerialQueue store_;
  HostClock clock_;
  std::shared_ptr<Backend> backend_;
  std::shared_ptr<AppModel> model_;
};

} // namespace zemtrio
