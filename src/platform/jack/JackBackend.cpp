#include "platform/jack/JackBackend.h"

#include "platform/runtime/HostClock.h"
#include "platform/runtime/Weakly.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace zemtrio {

namespace {

// An output connection is looked at this often until the server runs it.
constexpr double connectionStepInterval = 0.001;
// Clocks slewed by NTP part by at most half a millisecond a second: a tenth of a second keeps us within 50 us.
// At rest the MIDI thread wakes only for this.
constexpr double clockMeasurementInterval = 0.1;

bool isMIDI(const jack_port_t* port) { return std::strcmp(jack_port_type(port), JACK_DEFAULT_MIDI_TYPE) == 0; }

// PipeWire's JACK names a sink's monitor ports "monitor_FL", "monitor_FR": what is played into the sink.
constexpr std::string_view monitorPrefix = "monitor_";

// A device's playback port (a sound card's output): what our outputs play on, as opposed to a program's input.
bool isPhysicalPlayback(const jack_port_t* port) {
  constexpr int flags = JackPortIsPhysical | JackPortIsInput;
  return port != nullptr && (jack_port_flags(port) & flags) == flags;
}

// Takes over a list of port names that JACK allocated.
std::vector<std::string> names(const char** list) {
  std::vector<std::string> result;
  if (list == nullptr) return result;
  for (const char** name = list; *name != nullptr; ++name) result.emplace_back(*name);
  jack_free(static_cast<void*>(list));
  return result;
}

void addOnce(const std::string& name, std::vector<std::string>& into) {
  if (std::find(into.begin(), into.end(), name) == into.end()) into.push_back(name);
}

// The program writes no log, and a missing server is an expected answer, not an error to print.
void silenceJackMessages() {
  jack_set_error_function([](const char*) {});
  jack_set_info_function([](const char*) {});
}

} // namespace

std::shared_ptr<JackBackend> JackBackend::open(Executor& events, const BackendOptions& options) {
  silenceJackMessages();
  const std::string& serverName = options.serverName;
  const auto openOptions =
      static_cast<jack_options_t>(JackNoStartServer | (serverName.empty() ? 0 : JackServerName));
  jack_status_t status{};
  jack_client_t* client = serverName.empty() ? jack_client_open(clientName, openOptions, &status)
                                             : jack_client_open(clientName, openOptions, &status, serverName.c_str());
  if (client == nullptr) return nullptr;
  try {
    std::shared_ptr<JackBackend> backend(new JackBackend(events, client));
    backend->start(options.connectPorts);
    return backend;
  } catch (const std::exception&) {
    return nullptr;
  }
}

JackBackend::JackBackend(Executor& events, jack_client_t* client)
    : events_(events), client_(client),
      graph_(AudioGraph::make(events, {static_cast<double>(jack_get_sample_rate(client)), 2},
                              {static_cast<double>(jack_get_sample_rate(client)), 2})),
      midi_(std::make_shared<JackMIDIPlatform>(client, events, midiThread_)) {}

JackBackend::~JackBackend() {
  // The MIDI thread calls into JACK: it ends, a step in progress included, before the client closes.
  midiThread_.stop();
  midi_->serverGone();
  graph_->setRunning(false);
  // A client whose server went away is left open: closing it reaches for the server's shared memory, which a
  // server started again under the same name may be making anew (libjack then crashes). What it holds stays
  // allocated, once per server lost; its callback threads ended with the server.
  if (serverGone_) {
    client_.release();
    return;
  }
  if (active_) jack_deactivate(client_.get());
  // Closing ends JACK's callback threads, which read client_ until then: it is cleared only afterwards.
  jack_client_close(client_.get());
  client_.release();
}

std::string JackBackend::serverName() const {
  const std::string version = jack_get_version_string();
  const std::size_t pipeWire = version.find("using PipeWire ");
  if (pipeWire == std::string::npos) return "JACK";
  const std::size_t end = version.find(')', pipeWire);
  return "JACK (" + version.substr(pipeWire + 6, end == std::string::npos ? std::string::npos : end - pipeWire - 6) + ")";
}

std::string JackBackend::jackClientName() const { return jack_get_client_name(client_.get()); }

void JackBackend::start(bool connectPorts) {
  clock_.measure();
  registerAudioPorts();
  installCallbacks();
  if (jack_activate(client_.get()) != 0) throw std::runtime_error("could not activate the JACK client");
  active_ = true;
  graph_->setRunning(true);
  connectsPorts_ = connectPorts;
  if (connectPorts) connectPlaybackPorts();
  readRoute();
  readLatency();
  // The backend outlives the thread: its destructor ends it.
  nextClockMeasurement_ = HostClock().nowSeconds() + clockMeasurementInterval;
  midiThread_.start("jack-midi", [this] { return serviceMIDI(); });
}

void JackBackend::setConnectsPorts(bool connects) {
  connectsPorts_ = connects;
  if (!connects || !active_ || serverGone_) return;
  connectPlaybackPorts();
  keyboardAudioIsStale();
}

std::vector<CaptureSource> JackBackend::captureSources() {
  std::vector<CaptureSource> sources;
  if (serverGone_) return sources;
  const std::string ownPrefix = jackClientName() + ":";
  for (const std::string& port :
       names(jack_get_ports(client_.get(), nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput))) {
    const std::size_t colon = port.find(':');
    if (colon == std::string::npos || port.starts_with(ownPrefix)) continue;
    const bool monitor = std::string_view(port).substr(colon + 1).starts_with(monitorPrefix);
    const std::string name = (monitor ? "Monitor of " : "") + port.substr(0, colon);
    auto source =
        std::find_if(sources.begin(), sources.end(), [&](const CaptureSource& known) { return known.name == name; });
    if (source == sources.end()) source = sources.insert(sources.end(), CaptureSource{name, {}, std::nullopt, monitor});
    source->ports.push_back(port);
  }
  return sources;
}

void JackBackend::setKeyboardAudio(const KeyboardAudioChoice& choice, const std::optional<KeyboardIdentity>& keyboard) {
  {
    std::lock_guard lock(keyboardAudioMutex_);
    keyboardAudioChoice_ = choice;
    keyboard_ = keyboard;
  }
  keyboardAudioIsStale();
}

// Any thread but the audio thread: the MIDI thread finds the keyboard's audio again at once.
void JackBackend::keyboardAudioIsStale() noexcept {
  keyboardAudioStale_ = true;
  midiThread_.ring();
}

void JackBackend::registerAudioPorts() {
  const auto audio = JACK_DEFAULT_AUDIO_TYPE;
  outputs_ = {jack_port_register(client_.get(), "out_1", audio, JackPortIsOutput, 0),
              jack_port_register(client_.get(), "out_2", audio, JackPortIsOutput, 0)};
  inputs_ = {jack_port_register(client_.get(), "in_1", audio, JackPortIsInput, 0),
             jack_port_register(client_.get(), "in_2", audio, JackPortIsInput, 0)};
  const auto missing = [](jack_port_t* port) { return port == nullptr; };
  if (std::any_of(outputs_.begin(), outputs_.end(), missing) || std::any_of(inputs_.begin(), inputs_.end(), missing))
    throw std::runtime_error("could not register the JACK audio ports");
}

void JackBackend::installCallbacks() {
  jack_client_t* client = client_.get();
  jack_set_process_callback(client, process, this);
  // jackd calls the one with a reason, PipeWire's JACK only the plain one.
  jack_on_info_shutdown(client, shutdown, this);
  jack_on_shutdown(client, serverShutdown, this);
  jack_set_port_registration_callback(client, portRegistered, this);
  jack_set_port_connect_callback(client, portsConnected, this);
  jack_set_port_rename_callback(client, portRenamed, this);
}

// Like a sound card's default device: our outputs play on the first physical outputs. Our inputs record only the
// keyboard's own audio (joinKeyboardAudio), never the first capture ports: those are a laptop's microphone as often.
void JackBackend::connectPlaybackPorts() {
  jack_client_t* client = client_.get();
  const auto playback =
      names(jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput));
  for (std::size_t i = 0; i < std::min(playback.size(), outputs_.size()); ++i)
    jack_connect(client, jack_port_name(outputs_[i]), playback[i].c_str());
}

// start(): the connections so far; the callbacks bring the rest.
void JackBackend::readRoute() {
  std::lock_guard lock(routeMutex_);
  for (std::size_t i = 0; i < outputs_.size(); ++i)
    for (const std::string& name : names(jack_port_get_connections(outputs_[i]))) {
      addOnce(name, outputConnections_[i]);
      if (isPhysicalPlayback(jack_port_by_name(client_.get(), name.c_str()))) playbackPorts_.insert(name);
    }
  for (std::size_t i = 0; i < inputs_.size(); ++i)
    for (const std::string& name : names(jack_port_get_connections(inputs_[i]))) addOnce(name, inputConnections_[i]);
  publishRoute();
}

// The events executor.
void JackBackend::applyConnection(const jack_port_t* ours, const std::string& other, bool connected,
                                  bool playsOnDevice) {
  std::lock_guard lock(routeMutex_);
  std::vector<std::string>* connections = connectionsOf(ours);
  if (serverGone_ || connections == nullptr) return;
  if (connected) {
    addOnce(other, *connections);
    if (playsOnDevice) playbackPorts_.insert(other);
  } else {
    std::erase(*connections, other);
  }
  publishRoute();
}

// Holds routeMutex_. The route names each port once, in the order of our ports and their connections; the
// keyboard's audio while any port of its source reaches our inputs, whoever joined it.
void JackBackend::publishRoute() {
  AudioRoute route;
  for (const auto& connections : outputConnections_)
    for (const std::string& name : connections) {
      addOnce(name, route.outputs);
      if (playbackPorts_.contains(name)) addOnce(name, route.playbackDevices);
    }
  for (const auto& connections : inputConnections_)
    for (const std::string& name : connections) addOnce(name, route.inputs);
  const auto reachesUs = [&](const std::string& port) {
    return std::find(route.inputs.begin(), route.inputs.end(), port) != route.inputs.end();
  };
  if (keyboardSource_ && std::any_of(keyboardSource_->ports.begin(), keyboardSource_->ports.end(), reachesUs))
    route.keyboardAudio = keyboardSource_->name;
  graph_->updateRoute(route);
}

// The MIDI thread: the source the policy gives for the keyboard now, named in the route, and joined while we join
// ports.
void JackBackend::followKeyboardAudio() {
  if (serverGone_) return;
  KeyboardAudioChoice choice;
  std::optional<KeyboardIdentity> keyboard;
  {
    std::lock_guard lock(keyboardAudioMutex_);
    choice = keyboardAudioChoice_;
    keyboard = keyboard_;
  }
  const std::optional<CaptureSource> source = KeyboardAudio::sourceFor(choice, keyboard, captureSources());
  {
    std::lock_guard lock(routeMutex_);
    keyboardSource_ = source;
    publishRoute();
  }
  if (connectsPorts_) joinKeyboardAudio(source);
}

// The MIDI thread: in_1 and in_2 get the source's first two ports (its one port both, for a mono source); joins we
// made before to anything else are undone. A join the user made already is theirs, and stays when the source goes.
void JackBackend::joinKeyboardAudio(const std::optional<CaptureSource>& source) {
  std::vector<std::pair<std::string, std::string>> wanted;
  if (source && !source->ports.empty())
    for (std::size_t i = 0; i < inputs_.size(); ++i)
      wanted.emplace_back(source->ports[std::min(i, source->ports.size() - 1)], jack_port_name(inputs_[i]));
  jack_client_t* client = client_.get();
  std::erase_if(keyboardAudioJoins_, [&](const auto& join) {
    if (std::find(wanted.begin(), wanted.end(), join) != wanted.end()) return false;
    jack_disconnect(client, join.first.c_str(), join.second.c_str());
    return true;
  });
  for (const auto& join : wanted)
    if (std::find(keyboardAudioJoins_.begin(), keyboardAudioJoins_.end(), join) == keyboardAudioJoins_.end() &&
        jack_connect(client, join.first.c_str(), join.second.c_str()) == 0)
      keyboardAudioJoins_.push_back(join);
}

std::vector<std::string>* JackBackend::connectionsOf(const jack_port_t* ours) {
  for (std::size_t i = 0; i < outputs_.size(); ++i)
    if (outputs_[i] == ours) return &outputConnections_[i];
  for (std::size_t i = 0; i < inputs_.size(); ++i)
    if (inputs_[i] == ours) return &inputConnections_[i];
  return nullptr;
}

// The MIDI thread, rung when input arrived, an output is to be connected, the keyboard's audio is stale or the
// server went away: it answers all of them, and otherwise wakes for the clock's next measurement (or the output
// connection's next step).
double JackBackend::serviceMIDI() {
  midi_->deliverReceived();
  const bool connecting = midi_->connectOutputs();
  if (keyboardAudioStale_.exchange(false)) followKeyboardAudio();
  watchServer();
  const double now = HostClock().nowSeconds();
  if (now >= nextClockMeasurement_) {
    clock_.measure();
    readLatency();
    nextClockMeasurement_ = now + clockMeasurementInterval;
  }
  const double untilMeasurement = nextClockMeasurement_ - now;
  return connecting ? std::min(connectionStepInterval, untilMeasurement) : untilMeasurement;
}

// The MIDI thread: a server that went away is an interruption; nothing of it can be used any more.
void JackBackend::watchServer() {
  if (!serverGone_ || interruptionRaised_) return;
  interruptionRaised_ = true;
  midi_->serverGone();
  graph_->setRunning(false);
  graph_->updateRoute({});
  graph_->notify(AudioNotification::interruptionBegan);
  midi_->portsChanged(nullptr);
}

// The MIDI thread: the server works latencies out again whenever the graph changes; they are read with the clock.
void JackBackend::readLatency() {
  if (serverGone_) return;
  jack_latency_range_t capture{};
  jack_latency_range_t playback{};
  jack_port_get_latency_range(inputs_[0], JackCaptureLatency, &capture);
  jack_port_get_latency_range(outputs_[0], JackPlaybackLatency, &playback);
  graph_->setLatency({capture.max, playback.max});
}

// Audio thread.
int JackBackend::process(jack_nframes_t frames, void* self) noexcept {
  auto& backend = *static_cast<JackBackend*>(self);
  const AudioCycle cycle = backend.cycle(frames);
  std::array<float*, 2> outputs{};
  std::array<const float*, 2> inputs{};
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    outputs[i] = static_cast<float*>(jack_port_get_buffer(backend.outputs_[i], frames));
    inputs[i] = static_cast<const float*>(jack_port_get_buffer(backend.inputs_[i], frames));
  }
  backend.graph_->render(cycle, outputs, inputs);
  backend.midi_->process(cycle);
  return 0;
}

// Any JACK thread, like a signal handler: only sets a flag and rings the MIDI thread, which acts on it.
void JackBackend::shutdown(jack_status_t /*code*/, const char* /*reason*/, void* self) noexcept {
  serverShutdown(self);
}

void JackBackend::serverShutdown(void* self) noexcept {
  auto& backend = *static_cast<JackBackend*>(self);
  backend.serverGone_ = true;
  backend.midiThread_.ring();
}

// JACK's notification thread (as the other port callbacks): no calls into the server, only posts.
void JackBackend::portRegistered(jack_port_id_t port, int registered, void* self) noexcept {
  auto& backend = *static_cast<JackBackend*>(self);
  const jack_port_t* found = jack_port_by_id(backend.client_.get(), port);
  backend.portChanged(port, registered == 0 && found != nullptr ? jack_port_name(found) : nullptr);
}

void JackBackend::portsConnected(jack_port_id_t a, jack_port_id_t b, int connected, void* self) noexcept {
  auto& backend = *static_cast<JackBackend*>(self);
  const jack_port_t* first = jack_port_by_id(backend.client_.get(), a);
  const jack_port_t* second = jack_port_by_id(backend.client_.get(), b);
  if (first == nullptr || second == nullptr) return;
  if (isMIDI(first) || isMIDI(second)) {
    backend.midi_->portsChanged(nullptr);
    return;
  }
  for (const auto& ends : {std::pair{first, second}, std::pair{second, first}})
    if (jack_port_is_mine(backend.client_.get(), ends.first) != 0)
      backend.events_.post(weakly(backend.weak_from_this(),
                                  [ours = ends.first, name = std::string(jack_port_name(ends.second)),
                                   on = connected != 0, device = isPhysicalPlayback(ends.second)](JackBackend& alive) {
                                    alive.applyConnection(ours, name, on, device);
                                  }));
}

void JackBackend::portRenamed(jack_port_id_t port, const char* oldName, const char* /*newName*/, void* self) noexcept {
  static_cast<JackBackend*>(self)->portChanged(port, oldName);
}

// JACK's notification thread. A MIDI port changes the endpoints; an audio port may be the keyboard's audio, or
// stop being it (audio ports change the route through their connections).
void JackBackend::portChanged(jack_port_id_t id, const char* goneName) noexcept {
  const jack_port_t* port = jack_port_by_id(client_.get(), id);
  if (port == nullptr || isMIDI(port)) midi_->portsChanged(goneName);
  if (port == nullptr || !isMIDI(port)) keyboardAudioIsStale();
}

// Audio thread. The period's frames run from the frame time at its start; their host times follow JACK's
// estimate of when this period and the next begin, moved onto the host clock.
AudioCycle JackBackend::cycle(jack_nframes_t frames) noexcept {
  jack_client_t* client = client_.get();
  jack_nframes_t first = 0;
  jack_time_t start = 0;
  jack_time_t next = 0;
  float periodMicroseconds = 0;
  if (jack_get_cycle_times(client, &first, &start, &next, &periodMicroseconds) != 0) {
    first = jack_last_frame_time(client);
    start = jack_frames_to_time(client, first);
    next = jack_frames_to_time(client, first + frames);
  }
  sampleTime_ = counting_ ? sampleTime_ + static_cast<jack_nframes_t>(first - lastFrame_) : first;
  counting_ = true;
  lastFrame_ = first;
  const double ticksPerFrame =
      next > start ? static_cast<double>(next - start) * 1000.0 / frames : 1e9 / graph_->outputFormat().sampleRate;
  return {frames, sampleTime_, clock_.hostTime(start), ticksPerFrame};
}

} // namespace zemtrio
