#include "platform/jack/JackMIDIPlatform.h"

#include "platform/backend/ServerPortName.h"
#include "platform/midi/MIDIByteStream.h"
#include "platform/midi/UniversalMIDIPacket.h"

#include <jack/midiport.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace zemtrio {

namespace {

// The first port has no number and the next starts at 2: index 0 gives "midi_out", index 1
// "midi_out_2", index 3 "midi_out_4".
std::string outputPortName(std::size_t index) {
  return index == 0 ? "midi_out" : "midi_out_" + std::to_string(index + 1);
}

} // namespace

JackMIDIPlatform::JackMIDIPlatform(jack_client_t* client, Executor& notifications, JackMIDIThread& midiThread)
    : MIDIPlatform(notifications), client_(client), midiThread_(midiThread),
      input_(jack_port_register(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0)),
      ownPrefix_(std::string(jack_get_client_name(client)) + ":") {
  if (input_ == nullptr) throw std::runtime_error("could not register the JACK MIDI port midi_in");
  for (std::size_t i = 0; i < outputs_.size(); ++i)
    outputs_[i] = std::make_unique<JackMIDIOutput>(client, outputPortName(i));
}

std::vector<MIDIEndpoint> JackMIDIPlatform::sources() { return endpoints(JackPortIsOutput); }

std::vector<MIDIEndpoint> JackMIDIPlatform::destinations() { return endpoints(JackPortIsInput); }

// A reference that is unknown or whose port has gone is ignored. The result of jack_connect is not
// reported to the caller.
void JackMIDIPlatform::connectSource(MIDIEndpointRef source) {
  const std::optional<std::string> name = portName(source);
  if (name && alive_) jack_connect(client_, name->c_str(), jack_port_name(input_));
}

void JackMIDIPlatform::disconnectSource(MIDIEndpointRef source) {
  const std::optional<std::string> name = portName(source);
  if (name && alive_) jack_disconnect(client_, name->c_str(), jack_port_name(input_));
}

// The name is looked up before sendMutex_ is taken, so refsMutex_ and sendMutex_ are never held
// together here. False means an unknown destination, no server, no free output, or at least one
// lost message; the others may still be queued.
bool JackMIDIPlatform::send(MIDIEndpointRef destination, const MIDIPacketList& packets) {
  const std::optional<std::string> name = portName(destination);
  if (!name || !alive_) return false;
  std::lock_guard lock(sendMutex_);
  JackMIDIOutput* output = outputFor(destination, *name);
  if (output == nullptr) return false;
  // schedule stands before && so that it runs for each message even after one was refused; the
  // other way round, the first loss would drop all that follow.
  bool queued = true;
  for (const MIDIPacket& packet : packets)
    for (const MIDIShortMessage& message : MIDIByteStream::split(packet.bytes))
      queued = output->schedule(packet.timeStamp, message) && queued;
  return queued;
}

// outputFor never gives one destination to two outputs, so at most one is flushed. That output
// keeps its destination and connection.
void JackMIDIPlatform::flush(MIDIEndpointRef destination) {
  std::lock_guard lock(sendMutex_);
  for (const auto& output : outputs_)
    if (output->destination() == destination) output->flush();
}

// Audio thread. Input time stamps are the host times of the events' frames. The MIDI thread is woken once for a
// cycle that brought input, as JACK's clients wake each other in the cycle, rather than polling for it at rest.
void JackMIDIPlatform::process(const AudioCycle& cycle) noexcept {
  const auto frames = static_cast<jack_nframes_t>(cycle.frames);
  void* in = jack_port_get_buffer(input_, frames);
  const jack_nframes_t count = jack_midi_get_event_count(in);
  bool arrived = false;
  for (jack_nframes_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, in, i) != 0) continue;
    if (const auto message = MIDIByteStream::message({event.buffer, event.size})) {
      inputQueue_.push(cycle.hostTimeAt(event.time), UniversalMIDIPacket::word(*message));
      arrived = true;
    }
  }
  if (arrived) midiThread_.ring();
  for (const auto& output : outputs_) output->process(cycle);
}

// MIDI thread.
void JackMIDIPlatform::deliverReceived() {
  const MIDIEventList list = inputQueue_.take();
  if (!list.packets.empty()) deliver(list);
}

// MIDI thread.
bool JackMIDIPlatform::connectOutputs() {
  if (!alive_) return false;
  bool waiting = false;
  for (const auto& output : outputs_) waiting = output->connect() || waiting;
  return waiting;
}

// JACK's notification thread: only a map update and a posted notification, no call into the server.
void JackMIDIPlatform::portsChanged(const char* goneName) {
  // nextRef_ never goes back, so a stale reference finds no port rather than a different one. A
  // port with reference 1 that leaves and returns after 2 was handed out gets 3.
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
  // The flags are read before the lock: the notification thread may hold the library's own lock while it takes
  // refsMutex_.
  std::vector<std::pair<std::string, bool>> ports;
  for (const char** portName = names; *portName != nullptr; ++portName)
    if (!std::string_view(*portName).starts_with(ownPrefix_)) ports.emplace_back(*portName, isPhysical(*portName));
  jack_free(static_cast<void*>(names));
  std::lock_guard lock(refsMutex_);
  for (const auto& [full, physical] : ports) {
    const auto [entry, added] = refs_.try_emplace(full, nextRef_);
    if (added) ++nextRef_;
    const ServerPortName split = ServerPortName::of(full);
    found.push_back(MIDIEndpoint::make(entry->second, split.owner, split.endpoint, full, physical));
  }
  return found;
}

// A device's port as the server marks it: a2jmidid's, jackd's ALSA MIDI and PipeWire's bridge ports are physical,
// a program's are not. A port gone since it was listed is no device's.
bool JackMIDIPlatform::isPhysical(const std::string& fullName) const {
  const jack_port_t* port = jack_port_by_name(client_, fullName.c_str());
  return port != nullptr && (jack_port_flags(port) & JackPortIsPhysical) != 0;
}

// The outputs are made with the platform and never replaced. Without a server nothing will be written.
bool JackMIDIPlatform::isDrained() const {
  return !alive_ ||
         std::all_of(outputs_.begin(), outputs_.end(), [](const auto& output) { return output->isDrained(); });
}

// The map is keyed by name, so this searches by value. It returns a copy because the entry may be
// erased as soon as the lock is released. 0 is never found, as references start at 1.
std::optional<std::string> JackMIDIPlatform::portName(MIDIEndpointRef ref) const {
  std::lock_guard lock(refsMutex_);
  for (const auto& [name, known] : refs_)
    if (known == ref) return name;
  return std::nullopt;
}

// Holds sendMutex_. A new destination is connected by the MIDI thread, at once.
JackMIDIOutput* JackMIDIPlatform::outputFor(MIDIEndpointRef destination, const std::string& name) {
  JackMIDIOutput* output = portFor(outputs_, destination);
  if (output != nullptr && output->destination() != destination) {
    output->assign(destination, name);
    midiThread_.ring();
  }
  return output;
}

} // namespace zemtrio
