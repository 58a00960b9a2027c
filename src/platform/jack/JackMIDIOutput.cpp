#include "platform/jack/JackMIDIOutput.h"

#include "platform/runtime/HostClock.h"

#include <jack/midiport.h>

#include <stdexcept>

namespace zemtrio {

namespace {

// A connection the server has not run by then leads to a port that went away.
constexpr double connectionTimeout = 2;
// PipeWire reports a connection before its link carries data; messages wait this many cycles more.
constexpr jack_nframes_t settlingCycles = 2;

} // namespace

JackMIDIOutput::JackMIDIOutput(jack_client_t* client, const std::string& portName)
    : client_(client),
      port_(jack_port_register(client, portName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0)) {
  if (port_ == nullptr) throw std::runtime_error("could not register the JACK MIDI port " + portName);
}

void JackMIDIOutput::assign(MIDIEndpointRef destination, const std::string& name) {
  std::lock_guard lock(mutex_);
  redirect(destination);
  state_ = State::toConnect;
  name_ = name;
  ++assignment_;
}

// The MIDI thread. A connection is asked for, then checked on each call until the server runs it: the server
// agrees to a connection a cycle or two before its process graph uses it, and PipeWire says it is there before
// its link carries data.
bool JackMIDIOutput::connect() {
  std::unique_lock lock(mutex_);
  if (!isConnecting()) return false;
  const State state = state_;
  const std::string name = name_;
  const std::uint64_t assignment = assignment_;
  lock.unlock();
  bool done = false;
  const jack_nframes_t frame = jack_frame_time(client_);
  if (state == State::toConnect) {
    jack_port_disconnect(client_, port_);
    done = jack_connect(client_, jack_port_name(port_), name.c_str()) == 0;
  } else if (state == State::connecting) {
    done = jack_port_connected_to(port_, name.c_str()) != 0;
  } else {
    done = frame - settlingFrom_ >= settlingCycles * jack_get_buffer_size(client_);
  }
  const std::uint64_t now = HostClock().nowHostTime();
  lock.lock();
  if (assignment != assignment_) return true;
  if (state == State::toConnect && !done) {
    stop();
  } else if (state == State::toConnect) {
    state_ = State::connecting;
    deadline_ = now + HostClock::durationTicks(connectionTimeout);
  } else if (done && state == State::connecting) {
    state_ = State::settling;
    settlingFrom_ = frame;
  } else if (done) {
    state_ = State::live;
    goLive();
  } else if (now > deadline_) {
    stop();
  }
  return isConnecting();
}

// Holds mutex_.
bool JackMIDIOutput::isConnecting() const noexcept {
  return state_ == State::toConnect || state_ == State::connecting || state_ == State::settling;
}

// Audio thread.
void JackMIDIOutput::process(const AudioCycle& cycle) noexcept {
  void* buffer = jack_port_get_buffer(port_, static_cast<jack_nframes_t>(cycle.frames));
  jack_midi_clear_buffer(buffer);
  writeDue(cycle, [buffer](std::size_t offset, const MIDIShortMessage& message) noexcept {
    jack_midi_event_write(buffer, static_cast<jack_nframes_t>(offset), message.bytes.data(), message.length);
  });
}

// Holds mutex_.
void JackMIDIOutput::stop() {
  state_ = State::unused;
  name_.clear();
  giveUp();
}

} // namespace zemtrio
