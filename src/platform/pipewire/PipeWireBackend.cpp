#include "platform/pipewire/PipeWireBackend.h"

#include <spa/param/latency-utils.h>

#include <algorithm>
#include <cmath>

namespace zemtrio {

namespace {

// How long a node of ours may take to run its first cycle before the server counts as not there.
constexpr double firstCycleTimeout = 3;

const char* const audioFormat = "32 bit float mono audio";
const char* const midiFormat = "8 bit raw midi";

void* pipewireAddPort(pw_filter* filter, pw_direction direction, const char* name, const char* format) {
  return pw_filter_add_port(filter, direction, PW_FILTER_PORT_FLAG_MAP_BUFFERS, sizeof(void*),
                            pw_properties_new(PW_KEY_FORMAT_DSP, format, PW_KEY_PORT_NAME, name, nullptr), nullptr, 0);
}

// The frames a latency range stands for at the graph's quantum and rate.
std::uint32_t frames(const spa_latency_info& info, std::uint32_t quantum, std::uint32_t rate) {
  const double total = static_cast<double>(info.max_quantum) * quantum + static_cast<double>(info.max_rate) +
                       static_cast<double>(info.max_ns) * rate / 1e9;
  return total > 0 ? static_cast<std::uint32_t>(std::lround(std::min(total, 1e9))) : 0;
}

bool contains(const PipeWireRouting::PortPairs& pairs, const std::pair<std::uint32_t, std::uint32_t>& pair) {
  return std::find(pairs.begin(), pairs.end(), pair) != pairs.end();
}

} // namespace

std::shared_ptr<PipeWireBackend> PipeWireBackend::open(Executor& events, const BackendOptions& options) {
  std::unique_ptr<PipeWireLoop> loop = PipeWireLoop::connect();
  if (!loop) return nullptr;
  std::shared_ptr<PipeWireBackend> backend(new PipeWireBackend(events, std::move(loop)));
  if (!backend->start(options.connectPorts)) return nullptr;
  return backend;
}

PipeWireBackend::PipeWireBackend(Executor& events, std::unique_ptr<PipeWireLoop> loop)
    : events_(events), loop_(std::move(loop)) {}

// The node goes first, so that its process callback stops before what it uses; the loop thread last.
PipeWireBackend::~PipeWireBackend() {
  {
    const PipeWireLoop::Lock locked = loop_->lock();
    rendering_ = nullptr;
    if (filter_ != nullptr) {
      spa_hook_remove(&filterListener_);
      pw_filter_destroy(filter_);
    }
    sinkLinks_.clear();
    sourceLinks_.clear();
    registry_.reset();
    midi_.reset();
  }
  if (graph_) graph_->setRunning(false);
  loop_.reset();
}

std::string PipeWireBackend::serverName() const { return "PipeWire " + loop_->serverVersion(); }

// Our node runs at the graph's rate, which its first cycle tells; the audio graph is made at it.
bool PipeWireBackend::start(bool connectPorts) {
  const PipeWireLoop::Lock locked = loop_->lock();
  connectsPorts_ = connectPorts;
  loop_->setOnLost([this] { serverLost(); });
  filter_ = pw_filter_new(loop_->core(), nodeName,
                          pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Duplex",
                                            PW_KEY_MEDIA_ROLE, "DSP", PW_KEY_NODE_NAME, nodeName,
                                            PW_KEY_NODE_DESCRIPTION, nodeName, PW_KEY_NODE_ALWAYS_PROCESS, "true",
                                            PW_KEY_NODE_LOCK_RATE, "true", nullptr));
  if (filter_ == nullptr) return false;
  static const pw_filter_events events{.version = PW_VERSION_FILTER_EVENTS,
                                       .destroy = nullptr,
                                       .state_changed = stateChanged,
                                       .io_changed = nullptr,
                                       .param_changed = paramChanged,
                                       .add_buffer = nullptr,
                                       .remove_buffer = nullptr,
                                       .process = process,
                                       .drained = nullptr,
                                       .command = nullptr};
  pw_filter_add_listener(filter_, &filterListener_, &events, this);
  addPorts();
  if (pw_filter_connect(filter_, static_cast<pw_filter_flags>(PW_FILTER_FLAG_RT_PROCESS | PW_FILTER_FLAG_CUSTOM_LATENCY),
                        nullptr, 0) < 0)
    return false;
  registry_ = std::make_unique<PipeWireGraph>(*loop_, [this] { graphChanged(); });
  if (!runs()) return false;
  const AudioFormat format{static_cast<double>(cycleRate_.load()), 2};
  graph_ = AudioGraph::make(events_, format, format);
  graph_->setRunning(true);
  rendering_ = graph_.get();
  graphChanged();
  joined();
  return true;
}

// Under the lock: the links asked for at the start are in the graph (or refused), so that the route reads as it is.
void PipeWireBackend::joined() {
  const auto made = [](const auto& link) { return link->isActive() || link->failed(); };
  loop_->waitFor(
      [&] {
        return std::all_of(sinkLinks_.begin(), sinkLinks_.end(), made) &&
               std::all_of(sourceLinks_.begin(), sourceLinks_.end(), made);
      },
      1);
  loop_->sync(1);
  registry_->publishNow();
  graphChanged();
}

void PipeWireBackend::addPorts() {
  outputs_ = {pipewireAddPort(filter_, PW_DIRECTION_OUTPUT, "out_1", audioFormat),
              pipewireAddPort(filter_, PW_DIRECTION_OUTPUT, "out_2", audioFormat)};
  inputs_ = {pipewireAddPort(filter_, PW_DIRECTION_INPUT, "in_1", audioFormat),
             pipewireAddPort(filter_, PW_DIRECTION_INPUT, "in_2", audioFormat)};
  void* midiIn = pipewireAddPort(filter_, PW_DIRECTION_INPUT, PipeWireMIDIPlatform::inputPortName, midiFormat);
  std::array<void*, PipeWireMIDIPlatform::outputCount> midiOuts{};
  for (std::size_t i = 0; i < midiOuts.size(); ++i)
    midiOuts[i] =
        pipewireAddPort(filter_, PW_DIRECTION_OUTPUT, PipeWireMIDIPlatform::outputPortName(i).c_str(), midiFormat);
  midi_ = std::make_shared<PipeWireMIDIPlatform>(*loop_, events_, midiIn, midiOuts);
}

// Under the lock: our node has run a cycle, and its ports are in the graph.
bool PipeWireBackend::runs() {
  return loop_->waitFor(
      [this] {
        const std::uint32_t node = pw_filter_get_node_id(filter_);
        if (cycleRate_ == 0 || node == SPA_ID_INVALID) return false;
        nodeID_ = node;
        return !registry_->snapshot()->portsOf(node, true, true).empty();
      },
      firstCycleTimeout);
}

void PipeWireBackend::setConnectsPorts(bool connects) {
  const PipeWireLoop::Lock locked = loop_->lock();
  connectsPorts_ = connects;
  if (graph_ && !lostItsServer()) graphChanged();
}

std::vector<CaptureSource> PipeWireBackend::captureSources() {
  if (!registry_ || loop_->isLost()) return {};
  return PipeWireRouting::captureSources(*registry_->snapshot(), nodeID_);
}

void PipeWireBackend::setKeyboardAudio(const KeyboardAudioChoice& choice,
                                       const std::optional<KeyboardIdentity>& keyboard) {
  const PipeWireLoop::Lock locked = loop_->lock();
  keyboardAudio_ = choice;
  keyboard_ = keyboard;
  if (graph_ && !lostItsServer()) graphChanged();
}

// The loop thread, or under its lock: the endpoints, our links and the route follow the graph.
void PipeWireBackend::graphChanged() {
  if (loop_->isLost() || registry_ == nullptr) return;
  const std::shared_ptr<const PipeWireGraphSnapshot> graph = registry_->snapshot();
  midi_->graphChanged(graph, nodeID_);
  if (!graph_) return;
  keyboardSource_ = keyboardSource(*graph, keyboardAudio_, keyboard_);
  if (connectsPorts_) {
    joinOutputs(*graph);
    joinInputs(*graph);
  }
  graph_->updateRoute(PipeWireRouting::route(*graph, nodeID_, keyboardSource_));
}

std::optional<CaptureSource> PipeWireBackend::keyboardAudioFor(const KeyboardAudioChoice& choice,
                                                               const std::optional<KeyboardIdentity>& keyboard) {
  if (!registry_ || loop_->isLost()) return std::nullopt;
  return keyboardSource(*registry_->snapshot(), choice, keyboard);
}

std::optional<CaptureSource> PipeWireBackend::keyboardSource(const PipeWireGraphSnapshot& graph,
                                                             const KeyboardAudioChoice& choice,
                                                             std::optional<KeyboardIdentity> keyboard) const {
  if (keyboard && !keyboard->card) keyboard->card = PipeWireRouting::cardOf(graph, *keyboard);
  return KeyboardAudio::sourceFor(choice, keyboard, PipeWireRouting::captureSources(graph, nodeID_));
}

// Our outputs play on the playback sink; when another becomes the sink, our links to the last one go.
void PipeWireBackend::joinOutputs(const PipeWireGraphSnapshot& graph) {
  const PipeWireGraphSnapshot::Node* sink = PipeWireRouting::playbackSink(graph, nodeID_);
  const std::uint32_t sinkID = sink != nullptr ? sink->id : 0;
  if (sinkID != linkedSink_) {
    sinkLinks_.clear();
    madeSinkLinks_.clear();
    linkedSink_ = sinkID;
  }
  if (sink == nullptr) return;
  for (const auto& pair : PipeWireRouting::outputsTo(graph, nodeID_, *sink)) {
    if (contains(madeSinkLinks_, pair)) continue;
    madeSinkLinks_.push_back(pair);
    sinkLinks_.push_back(std::make_unique<PipeWireLink>(loop_->core(), pair.first, pair.second));
  }
}

// Our inputs record the keyboard's audio alone: links of ours to another source go.
void PipeWireBackend::joinInputs(const PipeWireGraphSnapshot& graph) {
  const std::vector<std::string> ports = keyboardSource_ ? keyboardSource_->ports : std::vector<std::string>{};
  if (ports != linkedSource_) {
    sourceLinks_.clear();
    madeSourceLinks_.clear();
    linkedSource_ = ports;
  }
  if (!keyboardSource_) return;
  for (const auto& pair : PipeWireRouting::sourceToInputs(graph, nodeID_, *keyboardSource_)) {
    if (contains(madeSourceLinks_, pair)) continue;
    madeSourceLinks_.push_back(pair);
    sourceLinks_.push_back(std::make_unique<PipeWireLink>(loop_->core(), pair.first, pair.second));
  }
}

// The loop thread: nothing of the server can be used any more.
void PipeWireBackend::serverLost() {
  rendering_ = nullptr;
  if (midi_) midi_->serverGone();
  if (!graph_) return;
  graph_->setRunning(false);
  graph_->updateRoute({});
  graph_->notify(AudioNotification::interruptionBegan);
}

// The loop thread. A node that fails is as good as a server gone.
void PipeWireBackend::stateChanged(void* self, pw_filter_state /*old*/, pw_filter_state state, const char* /*error*/) {
  auto& backend = *static_cast<PipeWireBackend*>(self);
  if (state == PW_FILTER_STATE_ERROR) backend.givesWay_ = true;
  backend.loop_->signal();
}

// The loop thread: the latency of what feeds our inputs (capture) and of what our outputs feed (playback), which
// the server works out again whenever the graph changes.
void PipeWireBackend::paramChanged(void* self, void* port, std::uint32_t id, const spa_pod* param) {
  auto& backend = *static_cast<PipeWireBackend*>(self);
  spa_latency_info info{};
  if (id != SPA_PARAM_Latency || param == nullptr || spa_latency_parse(param, &info) < 0) return;
  const std::uint32_t latency = frames(info, backend.quantum_.load(), backend.cycleRate_.load());
  if (port == backend.inputs_[0]) backend.captureLatency_ = latency;
  if (port == backend.outputs_[0]) backend.playbackLatency_ = latency;
  if (backend.graph_) backend.graph_->setLatency({backend.captureLatency_, backend.playbackLatency_});
}

// Audio thread. Until the audio graph is made, and once the graph runs at another rate than it was made for, the
// outputs stay silent; MIDI moves at any rate.
void PipeWireBackend::process(void* self, spa_io_position* position) noexcept {
  auto& backend = *static_cast<PipeWireBackend*>(self);
  if (position == nullptr) return;
  const spa_io_clock& clock = position->clock;
  const auto frames = static_cast<std::size_t>(clock.duration);
  if (frames == 0 || frames > largestCycle || clock.rate.denom == 0) return;
  std::uint32_t expected = 0;
  backend.cycleRate_.compare_exchange_strong(expected, clock.rate.denom);
  backend.quantum_.store(static_cast<std::uint32_t>(frames), std::memory_order_relaxed);
  const auto frameCount = static_cast<std::uint32_t>(frames);
  std::array<float*, 2> outputs{};
  std::array<const float*, 2> inputs{};
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    auto* output = static_cast<float*>(pw_filter_get_dsp_buffer(backend.outputs_[i], frameCount));
    outputs[i] = output != nullptr ? output : backend.discarded_[i].data();
    const auto* input = static_cast<const float*>(pw_filter_get_dsp_buffer(backend.inputs_[i], frameCount));
    inputs[i] = input != nullptr ? input : backend.silence_.data();
  }
  const AudioCycle cycle = backend.cycle(clock);
  AudioGraph* graph = backend.rendering_.load(std::memory_order_acquire);
  if (graph != nullptr && clock.rate.denom != backend.cycleRate_.load(std::memory_order_relaxed))
    backend.givesWay_.store(true);
  if (graph != nullptr && !backend.givesWay_.load(std::memory_order_relaxed)) {
    graph->render(cycle, outputs, inputs);
  } else {
    for (float* output : outputs) std::fill_n(output, frames, 0.0F);
  }
  backend.midi_->process(cycle);
}

// Audio thread. The cycle's frames run from the graph clock's position; their host times from the clock's time
// of this cycle and its estimate of the next (both CLOCK_MONOTONIC, our host clock).
AudioCycle PipeWireBackend::cycle(const spa_io_clock& clock) const noexcept {
  const double frames = static_cast<double>(clock.duration);
  const double ticksPerFrame = clock.next_nsec > clock.nsec
                                   ? static_cast<double>(clock.next_nsec - clock.nsec) / frames
                                   : 1e9 * clock.rate.num / clock.rate.denom;
  return {static_cast<std::size_t>(clock.duration), static_cast<std::int64_t>(clock.position), clock.nsec,
          ticksPerFrame};
}

} // namespace zemtrio
