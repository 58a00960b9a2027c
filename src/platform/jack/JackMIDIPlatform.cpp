#include "platform/jack/JackMIDIPlatform.h"

#include "platform/MIDIByteStream.h"
#include "platform/UniversalMIDIPacket.h"

#include <jack/midiport.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

constexpr std::chrono::seconds connectionTimeout{1};

} // namespace

JackMIDIPlatform::JackMIDIPlatform(jack_client_t* client, Executor& notifications)
    : MIDIPlatform(notifications), client_(client),
      input_(jack_port_register(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0)),
      output_(jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0)),
      ownPrefix_(std::string(jack_get_client_name(client)) + ":") {
  if (input_ == nullptr || output_ == nullptr) throw std::runtime_error("could not register the JACK MIDI ports");
}

std::vector<MIDIEndpoint> JackMIDIPlatform::sources() { return endpoints(JackPortIsOutput); }

std::vector<MIDIEndpoint> JackMIDIPlatform::destinations() { return endpoints(JackPortIsInput); }

void JackMIDIPlatform::connectSource(MIDIEndpointRef source) {
  const std::optional<std::string> name = portName(source);
  if (name && alive_) jack_connect(client_, name->c_str(), jack_port_name(input_));
}

void JackMIDIPlatform::disconnectSource(MIDIEndpointRef source) {
  const std::optional<std::string> name = portName(source);
  if (name && alive_) jack_disconnect(client_, name->c_str(), jack_port_name(input_));
}

bool JackMIDIPlatform::send(MIDIEndpointRef destination, const MIDIPacketList& packets) {
  const std::optional<std::string> name = portName(destination);
  std::lock_guard lock(sendMutex_);
  if (!name || !alive_ || !connectOutputTo(destination, *name)) return false;
  bool queued = true;
  for (const MIDIPacket& packet : packets)
    for (const MIDIShortMessage& message : MIDIByteStream::split(packet.bytes))
      queued = outputQueue_.schedule(destination, packet.timeStamp, message) && queued;
  return queued;
}

void JackMIDIPlatform::flush(MIDIEndpointRef destination) {
  std::lock_guard lock(sendMutex_);
  outputQueue_.flush(destination);
}

// Audio thread. Input time stamps are the host times of the events' frames.
void JackMIDIPlatform::process(const AudioCycle& cycle) noexcept {
  const auto frames = static_cast<jack_nframes_t>(cycle.frames);
  void* in = jack_port_get_buffer(input_, frames);
  const jack_nframes_t count = jack_midi_get_event_count(in);
  for (jack_nframes_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, in, i) != 0) continue;
    if (const auto message = MIDIByteStream::message({event.buffer, event.size}))
      inputQueue_.push(cycle.hostTimeAt(event.time), UniversalMIDIPacket::word(*message));
  }
  void* out = jack_port_get_buffer(output_, frames);
  jack_midi_clear_buffer(out);
  outputQueue_.writeDue(
      cycle, liveDestination_.load(), [out](std::size_t offset, const MIDIShortMessage& message) noexcept {
        jack_midi_event_write(out, static_cast<jack_nframes_t>(offset), message.bytes.data(), message.length);
      });
}

// MIDI receive thread.
void JackMIDIPlatform::deliverReceived() {
  const MIDIEventList list = inputQueue_.take();
  if (!list.packets.empty()) deliver(list);
}

// JACK's notification thread: only a map update and a posted notification, no call into the server.
void JackMIDIPlatform::portsChanged(const char* goneName) {
  if (goneName != nullptr) {
    std::lock_guard lock(refsMutex_);
    refs_.erase(goneName);
  }
  endpointsChanged();
}

std::vector<MIDIEndpoint> JackMIDIPlatform::endpoints(unsigned long direction) {
  std::vector<MIDIEndpoint> found;
  if (!alive_) return found;
  const char** names = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, direction);
  if (names == nullptr) return found;
  {
    std::lock_guard lock(refsMutex_);
    for (const char** name = names; *name != nullptr; ++name) {
      const std::string full = *name;
      if (full.starts_with(ownPrefix_)) continue;
      const auto [entry, added] = refs_.try_emplace(full, nextRef_);
      if (added) ++nextRef_;
      const std::size_t colon = full.find(':');
      found.push_back(MIDIEndpoint::make(entry->second, full.substr(0, colon), full.substr(colon + 1)));
    }
  }
  jack_free(static_cast<void*>(names));
  return found;
}

std::optional<std::string> JackMIDIPlatform::portName(MIDIEndpointRef ref) const {
  std::lock_guard lock(refsMutex_);
  for (const auto& [name, known] : refs_)
    if (known == ref) return name;
  return std::nullopt;
}

// Holds sendMutex_. Our output port follows the destination sent to; what was scheduled for another
// destination is dropped when it falls due. Messages are written for the new destination only once the server
// runs the new connection, which may be a cycle or two after it agreed to it.
bool JackMIDIPlatform::connectOutputTo(MIDIEndpointRef destination, const std::string& name) {
  if (connectedDestination_ == destination) return true;
  liveDestination_ = 0;
  connectedDestination_ = 0;
  jack_port_disconnect(client_, output_);
  if (jack_connect(client_, jack_port_name(output_), name.c_str()) != 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + connectionTimeout;
  while (jack_port_connected_to(output_, name.c_str()) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  connectedDestination_ = destination;
  liveDestination_ = destination;
  return true;
}
