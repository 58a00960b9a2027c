#pragma once

#include "model/AppModel.h"

#include "platform/runtime/ManualExecutor.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/sim/PulledBackend.h"
#include "platform/sim/VirtualMIDIDevice.h"
#include "playback/EngineSamples.h"
#include "headless/HeadlessServer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// The whole application model without a window or a sound server: the simulated backend on a virtual clock
// (time starts at 0) whose audio output is pulled as time advances, a virtual server's capture sources (none unless
// given) joined to our inputs as a server's backend joins them, a virtual keyboard ("Virtual Keyboard", a
// source and a destination) plugged in, and a store folder (given, or a new empty temporary one removed at the
// end). The model is started and its start-up finished when the constructor returns. Tests tell stories with it;
// `zemtrio-cli batch`'s model sessions replay steps with it.
//
// Threads: one, the caller's; every executor of the model is a manual one on the virtual clock. The recordings
// decode on the piano loader's threads, which the constructor waits for.
class HeadlessModel {
public:
  static constexpr const char* keyboardName = "Virtual Keyboard";
  static constexpr const char* virtualServerName = "Virtual audio server";
  // Time advances in steps of this many frames, each pulled from the output as a server would.
  static constexpr std::size_t cycleFrames = 480;

  struct Options {
    // The data folder; none: a new empty temporary one.
    std::optional<std::filesystem::path> storeFolder;
    // The recordings; none: short synthetic tones that load at once.
    std::optional<EngineSamples> samples;
    std::uint64_t randomSeed = 1;
    bool plugKeyboard = true;
    // The server as the settings name it, and the sounds our inputs can record.
    std::string serverName = virtualServerName;
    std::vector<CaptureSource> captureSources;
  };

  explicit HeadlessModel(Options options);
  HeadlessModel() : HeadlessModel(Options{}) {}
  ~HeadlessModel();
  HeadlessModel(const HeadlessModel&) = delete;
  HeadlessModel& operator=(const HeadlessModel&) = delete;

  AppModel& model() noexcept { return *model_; }
  VirtualClock& clock() noexcept { return clock_; }
  PulledBackend& backend() noexcept { return backend_; }
  // The backend the model runs on: the pulled one with the server's capture sources and joins.
  HeadlessServer& server() noexcept { return server_; }
  const std::filesystem::path& storeFolder() const noexcept { return storeFolder_; }
  const std::filesystem::path& temporaryFolder() const noexcept { return temporaryFolder_; }
  double now() const { return clock_.nowSeconds(); }

  // The virtual keyboard, while plugged in.
  VirtualMIDIDevice* keyboard() noexcept { return keyboard_; }
  // Plugs a keyboard in (replacing the one plugged) and lets the MIDI service find it.
  void plug(const VirtualMIDIDevice::Description& description);
  void plugKeyboard() { plug(VirtualMIDIDevice::keyboard(keyboardName)); }
  // Unplugs the keyboard and lets the MIDI service notice.
  void unplug();
  // The keyboard sends one message now; it reaches the model before this returns.
  void play(int status, int data1, int data2);
  // Messages the keyboard received (what the model and its services sent it), panics included.
  std::vector<VirtualMIDIDevice::Delivery> keyboardReceived() const;

  // Moves time on, running everything that falls due and pulling the audio output cycle by cycle. The left
  // channel of what was heard is kept until taken.
  void advance(double seconds);
  std::vector<float> takeHeard();

  // A model made anew on the same store folder and started, as when the app is opened again; the old one ends.
  void restart();

  // Short quiet tones for every piano note and a ukulele set, decoded at once.
  static EngineSamples syntheticSamples();

private:
  void makeModel();
  void settle();

  Options options_;
  std::filesystem::path storeFolder_;
  std::filesystem::path temporaryFolder_;
  bool ownsStoreFolder_ = false;
  VirtualClock clock_{0};
  ManualExecutor main_{clock_};
  ManualExecutor midiState_{clock_};
  ManualExecutor progression_{clock_};
  ManualExecutor progressionMIDI_{clock_};
  ManualExecutor loopMIDI_{clock_};
  ManualExecutor ukulelePreview_{clock_};
  ManualExecutor storeQueue_{clock_};
  PulledBackend backend_;
  HeadlessServer server_;
  VirtualMIDIDevice* keyboard_ = nullptr;
  std::vector<float> heard_;
  std::shared_ptr<AppModel> model_;
};

} // namespace zemtrio
