#pragma once

#include "platform/audio/AudioGraph.h"
#include "platform/backend/Backend.h"
#include "platform/pipewire/PipeWireGraph.h"
#include "platform/pipewire/PipeWireLink.h"
#include "platform/pipewire/PipeWireLoop.h"
#include "platform/pipewire/PipeWireMIDIPlatform.h"
#include "platform/pipewire/PipeWireRouting.h"
#include "platform/runtime/AudioCycle.h"
#include "platform/runtime/Executor.h"

#include <pipewire/filter.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zemtrio {

// Our PipeWire node "Zemtrio", a native client of the server the desktop runs: stereo audio out_1/out_2 (linked to
// the default sink unless told not to, and to the new one when the default changes), stereo in_1/in_2 (linked to the
// keyboard's audio), a MIDI input and MIDI outputs (PipeWireMIDIPlatform). Its process callback, on PipeWire's
// real-time thread, renders the audio graph and moves MIDI at the graph's quantum, whatever it is in each cycle.
// The graph's changes reach us through the registry: the route, the endpoints and our links follow them. The
// server going away raises an interruption; the graph changing its rate makes this backend give way (it reports its
// server lost) to a new one at the new rate.
class PipeWireBackend final : public Backend, public std::enable_shared_from_this<PipeWireBackend> {
public:
  static constexpr const char* nodeName = "Zemtrio";
  // PipeWire's largest quantum; a longer cycle is left silent.
  static constexpr std::size_t largestCycle = 8192;

  // Connects to the running server; none when no server answers, or our node does not come to run within a few
  // seconds.
  static std::shared_ptr<PipeWireBackend> open(Executor& events, const BackendOptions& options = {});
  // Leaves the server. Never from one of the backend's callbacks or handlers (they run on its threads).
  ~PipeWireBackend() override;

  AudioGraph& audio() noexcept override { return *graph_; }
  MIDIPlatform& midi() noexcept override { return *midi_; }
  bool isSimulated() const noexcept override { return false; }
  bool lostItsServer() const noexcept override { return loop_->isLost() || givesWay_.load(); }
  // "PipeWire 0.3.65".
  std::string serverName() const override;
  void setConnectsPorts(bool connects) override;
  std::vector<CaptureSource> captureSources() override;
  void setKeyboardAudio(const KeyboardAudioChoice& choice, const std::optional<KeyboardIdentity>& keyboard) override;
  // With the ALSA card the bridge gives the keyboard's MIDI ports.
  std::optional<CaptureSource> keyboardAudioFor(const KeyboardAudioChoice& choice,
                                                const std::optional<KeyboardIdentity>& keyboard) override;

private:
  explicit PipeWireBackend(Executor& events, std::unique_ptr<PipeWireLoop> loop);
  bool start(bool connectPorts);
  void addPorts();
  bool runs();
  void joined();

  // The loop thread, or under its lock.
  void graphChanged();
  void joinOutputs(const PipeWireGraphSnapshot& graph);
  void joinInputs(const PipeWireGraphSnapshot& graph);
  void serverLost();
  std::optional<CaptureSource> keyboardSource(const PipeWireGraphSnapshot& graph, const KeyboardAudioChoice& choice,
                                             std::optional<KeyboardIdentity> keyboard) const;

  // PipeWire's threads.
  static void process(void* self, spa_io_position* position) noexcept;
  static void stateChanged(void* self, pw_filter_state old, pw_filter_state state, const char* error);
  static void paramChanged(void* self, void* port, std::uint32_t id, const spa_pod* param);
  AudioCycle cycle(const spa_io_clock& clock) const noexcept;

  Executor& events_;
  std::unique_ptr<PipeWireLoop> loop_;
  pw_filter* filter_ = nullptr;
  spa_hook filterListener_{};
  std::array<void*, 2> outputs_{};
  std::array<void*, 2> inputs_{};
  std::shared_ptr<AudioGraph> graph_;
  std::shared_ptr<PipeWireMIDIPlatform> midi_;
  std::unique_ptr<PipeWireGraph> registry_;
  std::atomic<std::uint32_t> nodeID_{0};

  // Written on the loop thread or under its lock.
  bool connectsPorts_ = true;
  KeyboardAudioChoice keyboardAudio_;
  std::optional<KeyboardIdentity> keyboard_;
  std::optional<CaptureSource> keyboardSource_; // the one chosen in the graph as it is
  std::uint32_t linkedSink_ = 0;
  std::vector<std::string> linkedSource_; // its ports
  // The links made for the sink and the source now: one the user removes stays removed.
  PipeWireRouting::PortPairs madeSinkLinks_;
  PipeWireRouting::PortPairs madeSourceLinks_;
  std::vector<std::unique_ptr<PipeWireLink>> sinkLinks_;
  std::vector<std::unique_ptr<PipeWireLink>> sourceLinks_;
  std::uint32_t captureLatency_ = 0;
  std::uint32_t playbackLatency_ = 0;

  // Crossing to and from the audio thread.
  std::atomic<AudioGraph*> rendering_{nullptr};
  std::atomic<std::uint32_t> cycleRate_{0}; // the graph's rate, as the first cycle found it
  std::atomic<std::uint32_t> quantum_{0};
  // The graph runs at another rate than ours, or our node failed: a new backend is to take over.
  std::atomic<bool> givesWay_{false};
  std::array<float, largestCycle> silence_{};
  std::array<std::array<float, largestCycle>, 2> discarded_{};
};

} // namespace zemtrio
