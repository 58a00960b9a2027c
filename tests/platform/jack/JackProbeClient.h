#pragma once

#include "platform/jack/JackClock.h"

#include "MIDIPortLook.h"
#include "platform/ProbeAction.h"

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace zemtrio {

// A JACK client that tests and measurements play into Zemtrio and listen to it with, through its ports audio_in,
// audio_out and its MIDI ports (a program's "midi_in" and "midi_out", or a keyboard's: MIDIPortLook). Its process
// callback notes where each thing happened: JACK's frame time and the host time of that frame, from JACK's own frame
// and time conversions (not the backend's cycle arithmetic), moved onto the host clock. Every action is one-shot:
// arming it again forgets the last result.
class JackProbeClient {
public:
  using Mark = ProbeMark;

  JackProbeClient(const std::string& serverName, const std::string& name, MIDIPortLook look = MIDIPortLook::program);
  ~JackProbeClient();
  JackProbeClient(const JackProbeClient&) = delete;
  JackProbeClient& operator=(const JackProbeClient&) = delete;

  std::string name() const { return jack_get_client_name(client_); }
  // "<client>:<port>".
  std::string port(const std::string& shortName) const { return name() + ":" + shortName; }
  // The full names of its MIDI ports: the one that sends (to Zemtrio's midi_in) and the one that receives.
  std::string midiOutPort() const { return jack_port_name(midiOut_); }
  std::string midiInPort() const { return jack_port_name(midiIn_); }
  // Connects and disconnects two ports by their full names; false if JACK refuses.
  bool connect(const std::string& source, const std::string& destination);
  bool disconnect(const std::string& source, const std::string& destination);
  jack_client_t* client() const noexcept { return client_; }
  // Cycles the server reported as late (xruns) since the client opened.
  int xruns() const noexcept { return xruns_.load(); }

  // audio_in: the first frame louder than 0.25 from now on.
  void listen();
  std::optional<Mark> heard() const { return heard_.result(); }
  // audio_out: one full-scale sample at the frame of `hostTime` (at once if that has passed).
  void click(std::uint64_t hostTime);
  std::optional<Mark> clicked() const { return clicked_.result(); }
  // midi_in: the first message from now on.
  void listenMIDI();
  std::optional<Mark> receivedMIDI() const { return receivedMIDI_.result(); }
  std::array<std::uint8_t, 3> receivedBytes() const { return receivedBytes_; }
  // midi_out: a three-byte message at the frame of `hostTime`.
  void sendMIDI(std::array<std::uint8_t, 3> message, std::uint64_t hostTime);
  std::optional<Mark> sentMIDI() const { return sentMIDI_.result(); }

private:
  using Action = ProbeAction;

  static int process(jack_nframes_t frames, void* self);
  static int xrun(void* self);
  std::optional<jack_nframes_t> offsetOf(std::uint64_t hostTime, jack_nframes_t first, jack_nframes_t frames) const;
  Mark markAt(jack_nframes_t first, jack_nframes_t offset) const;

  jack_client_t* client_ = nullptr;
  JackClock clock_;
  jack_port_t* audioIn_ = nullptr;
  jack_port_t* audioOut_ = nullptr;
  jack_port_t* midiIn_ = nullptr;
  jack_port_t* midiOut_ = nullptr;
  Action heard_;
  Action clicked_;
  Action receivedMIDI_;
  Action sentMIDI_;
  std::array<std::uint8_t, 3> receivedBytes_{};
  std::array<std::uint8_t, 3> sendBytes_{};
  std::atomic<int> xruns_{0};
};

} // namespace zemtrio
