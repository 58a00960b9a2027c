/*
 * Opens a JACK client whose process callback plays or detects single audio and MIDI events and
 * notes when each happened. Test code arms an action through the public methods, the callback
 * carries it out in the first cycle that fits, and the finished action then holds a mark with
 * frame and host times. Both sides share the action objects, the byte arrays and the clock, which
 * is measured before each arming because the callback converts times with it.
 */
#include "JackProbeClient.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zemtrio {

JackProbeClient::JackProbeClient(const std::string& serverName, const std::string& name, MIDIPortLook look) {
  jack_status_t status{};
  // An empty server name is the default server (PipeWire's).
  const auto options =
      static_cast<jack_options_t>(JackNoStartServer | JackUseExactName | (serverName.empty() ? 0 : JackServerName));
  // The exact-name option makes a taken name fail here instead of letting JACK rename the client.
  // The last argument is variadic and JACK reads it only when JackServerName is set.
  client_ = jack_client_open(name.c_str(), options, &status, serverName.c_str());
  if (client_ == nullptr) throw std::runtime_error("the probe client could not open");
  audioIn_ = jack_port_register(client_, "audio_in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  audioOut_ = jack_port_register(client_, "audio_out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  const auto registerMIDI = [&](unsigned long direction) {
    return jack_port_register(client_, TestMIDIPorts::shortName(look, name, direction).c_str(), JACK_DEFAULT_MIDI_TYPE,
                              TestMIDIPorts::flags(look, direction), 0);
  };
  midiIn_ = registerMIDI(JackPortIsInput);
  midiOut_ = registerMIDI(JackPortIsOutput);
  // The destructor does not run when a constructor throws, so the client is closed here, which
  // also gives up the ports that did register.
  if (audioIn_ == nullptr || audioOut_ == nullptr || midiIn_ == nullptr || midiOut_ == nullptr) {
    jack_client_close(client_);
    throw std::runtime_error("the probe client could not register its ports");
  }
  // JACK takes callbacks only while the client is inactive, and cycles may begin as soon as it is
  // activated, so the callbacks and the first clock measurement come before that.
  jack_set_process_callback(client_, process, this);
  jack_set_xrun_callback(client_, xrun, this);
  clock_.measure();
  if (jack_activate(client_) != 0) {
    jack_client_close(client_);
    throw std::runtime_error("the probe client could not start");
  }
}

JackProbeClient::~JackProbeClient() {
  jack_deactivate(client_);
  jack_client_close(client_);
}

bool JackProbeClient::connect(const std::string& source, const std::string& destination) {
  return jack_connect(client_, source.c_str(), destination.c_str()) == 0;
}

bool JackProbeClient::disconnect(const std::string& source, const std::string& destination) {
  return jack_disconnect(client_, source.c_str(), destination.c_str()) == 0;
}

void JackProbeClient::listen() {
  clock_.measure();
  heard_.arm();
}

void JackProbeClient::click(std::uint64_t hostTime) {
  clock_.measure();
  clicked_.arm(hostTime);
}

void JackProbeClient::listenMIDI() {
  clock_.measure();
  receivedMIDI_.arm();
}

void JackProbeClient::sendMIDI(std::array<std::uint8_t, 3> message, std::uint64_t hostTime) {
  clock_.measure();
  // The bytes are stored before arming, since the callback may send them in the very next cycle.
  sendBytes_ = message;
  sentMIDI_.arm(hostTime);
}

// The probe's audio thread.
int JackProbeClient::process(jack_nframes_t frames, void* self) {
  auto& probe = *static_cast<JackProbeClient*>(self);
  const jack_nframes_t first = jack_last_frame_time(probe.client_);

  const auto* in = static_cast<const float*>(jack_port_get_buffer(probe.audioIn_, frames));
  // With nothing loud enough in this cycle the action stays armed for the next one. A sample of
  // exactly 0.25 does not count, while -0.3 does.
  if (probe.heard_.armed)
    for (jack_nframes_t i = 0; i < frames; ++i)
      if (std::fabs(in[i]) > 0.25F) {
        probe.heard_.finish(probe.markAt(first, i));
        break;
      }

  auto* out = static_cast<float*>(jack_port_get_buffer(probe.audioOut_, frames));
  // JACK does not silence output buffers itself, so without this old samples could sound around
  // the click.
  std::fill_n(out, frames, 0.0F);
  if (probe.clicked_.armed)
    if (const auto offset = probe.offsetOf(probe.clicked_.hostTime, first, frames)) {
      out[*offset] = 1;
      probe.clicked_.finish(probe.markAt(first, *offset));
    }

  void* midiIn = jack_port_get_buffer(probe.midiIn_, frames);
  jack_midi_event_t event;
  if (probe.receivedMIDI_.armed && jack_midi_get_event_count(midiIn) > 0 &&
      jack_midi_event_get(&event, midiIn, 0) == 0) {
    // At most three bytes fit the array; a longer message is cut. They are copied before the
    // action finishes, so that a result never appears ahead of its bytes.
    std::copy_n(event.buffer, std::min<std::size_t>(event.size, 3), probe.receivedBytes_.begin());
    probe.receivedMIDI_.finish(probe.markAt(first, event.time));
  }

  void* midiOut = jack_port_get_buffer(probe.midiOut_, frames);
  // A MIDI output buffer must be cleared in every cycle before events are written, or old events
  // could go out again.
  jack_midi_clear_buffer(midiOut);
  if (probe.sentMIDI_.armed)
    if (const auto offset = probe.offsetOf(probe.sentMIDI_.hostTime, first, frames)) {
      jack_midi_event_write(midiOut, *offset, probe.sendBytes_.data(), probe.sendBytes_.size());
      probe.sentMIDI_.finish(probe.markAt(first, *offset));
    }
  return 0;
}

// JACK's notification thread.
int JackProbeClient::xrun(void* self) {
  ++static_cast<JackProbeClient*>(self)->xruns_;
  return 0;
}

// The offset in this cycle of the frame JACK gives for a host time (0 when it has passed); none while it is
// still ahead.
std::optional<jack_nframes_t> JackProbeClient::offsetOf(std::uint64_t hostTime, jack_nframes_t first,
                                                        jack_nframes_t frames) const {
  const jack_nframes_t frame = jack_time_to_frames(client_, clock_.microseconds(hostTime));
  // The signed difference survives the wrap of the 32-bit frame counter: frame 4 with first
  // 4294967290 gives 10. With first 1000 and 256 frames, frame 1100 gives offset 100, frame 990
  // gives -10 and so 0, and frame 1300 has to wait for a later cycle.
  const auto ahead = static_cast<std::int32_t>(frame - first);
  if (ahead >= static_cast<std::int32_t>(frames)) return std::nullopt;
  return static_cast<jack_nframes_t>(std::max(ahead, 0));
}

JackProbeClient::Mark JackProbeClient::markAt(jack_nframes_t first, jack_nframes_t offset) const {
  const jack_nframes_t frame = first + offset;
  return {frame, clock_.hostTime(jack_frames_to_time(client_, frame)), offset,
          clock_.hostTime(jack_frames_to_time(client_, first))};
}

} // namespace zemtrio
