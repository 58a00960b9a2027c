#pragma once

#include "StampedNote.h"
#include "platform/jack/JackClock.h"

#include "MIDIPortLook.h"

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace zemtrio {

// A JACK client that records everything reaching its ports "in_1", "in_2" (audio) and its MIDI input (a program's
// "midi_in", or a keyboard's: MIDIPortLook), frame by frame, into memory set aside at the start (up to `seconds` of
// audio and 65 536 MIDI messages): what Zemtrio played, as another program hears it. Everything is placed on JACK's frame clock, counted from the recorder's first cycle,
// so that a cycle the server did not run for the recorder leaves a gap rather than moving what follows. Measurements
// also read when a frame sounded on the host clock, through JACK's own frame-to-time conversion. It can also play a
// part through its MIDI output, each message at the frame of its host time: a keyboard played by a test. Only a
// recorder made to play has that port: one that Zemtrio both hears and plays to makes a cycle in JACK's graph, which
// JACK runs by taking one of the two connections a period late. A recorder made to sound as well has the audio outputs
// "out_1" and "out_2" of a keyboard's own sound: a click at the frame of every note-on it plays (a full-scale sample
// and 95 at 0.3, an attack that is found to the frame).
class JackRecorder {
public:
  struct MIDIEvent {
    std::int64_t frame = 0;
    std::array<std::uint8_t, 3> bytes{};
    // The host time JACK gives its frame, converted in the cycle that received it.
    std::uint64_t hostTime = 0;
  };

  enum class Ports { recordOnly, recordAndPlay, recordPlayAndSound };
  static constexpr std::size_t clickFrames = 96;

  JackRecorder(const std::string& serverName, const std::string& name, double seconds, Ports ports = Ports::recordOnly,
               MIDIPortLook look = MIDIPortLook::program);
  ~JackRecorder();
  JackRecorder(const JackRecorder&) = delete;
  JackRecorder& operator=(const JackRecorder&) = delete;

  std::string name() const { return jack_get_client_name(client_); }
  std::string port(const std::string& shortName) const { return name() + ":" + shortName; }
  // Connects two ports by their full names; false if JACK refuses (a port not there yet, say).
  bool connect(const std::string& source, const std::string& destination);
  jack_nframes_t sampleRate() const { return jack_get_sample_rate(client_); }

  // Any thread: how many frames it has recorded so far. Those frames of audio() are final already.
  std::size_t recordedFrames() const { return recordedFrames_.load(); }
  // While recording, any thread but the recorder's: the host time JACK gives a frame below recordedFrames(), best
  // for frames of the last few cycles (JACK extrapolates from the current one).
  std::uint64_t hostTimeOf(std::int64_t frame) const;
  // While recording, any thread but the recorder's: measures JACK's clock against the host clock again (they
  // drift apart); the host times of frames and MIDI messages use the last measurement.
  void measureClock() noexcept { clock_.measure(); }
  // One thread, not the recorder's, on a recorder that plays: plays the messages (bytes and host time; frames ignored) after those given
  // before, in ascending host time, each at the frame JACK gives its time (at once when that has passed). At most
  // 4096 messages in all.
  void play(const std::vector<MIDIEvent>& messages);
  // Any thread: how many messages of the part have left.
  std::size_t playedCount() const { return playedCount_.load(); }
  // Any thread: the frames the messages of the part left at, in the order given (as far as they have left), on the
  // recorder's frame clock.
  std::vector<std::int64_t> playedFrames() const;
  // Ends the recording (the client leaves the server) and hands over what it holds.
  void stop();
  // The frames recorded of each audio channel (after stop(), or the first recordedFrames() while recording), and
  // after stop() the MIDI messages with their frames.
  const std::array<std::vector<float>, 2>& audio() const { return audio_; }
  std::vector<MIDIEvent> midi() const;
  // Of those, the note messages, each with the host time of its frame.
  std::vector<StampedNote> notes() const;
  // Cycles the server reported as late (xruns) since the recorder joined it.
  int xruns() const { return xruns_.load(); }
  // Cycles the recording could not keep (it was full).
  bool overflowed() const { return overflowed_.load(); }
  // The server's longest period while the recorder ran (PipeWire changes it as clients come and go).
  std::size_t periodFrames() const { return periodFrames_.load(); }

private:
  static int process(jack_nframes_t frames, void* self) noexcept;
  void playDue(jack_nframes_t cycleFrame, jack_nframes_t frames) noexcept;
  void sound(jack_nframes_t frames) noexcept;

  jack_client_t* client_ = nullptr;
  JackClock clock_;
  std::array<jack_port_t*, 2> audioIn_{};
  jack_port_t* midiIn_ = nullptr;
  jack_port_t* midiOut_ = nullptr;
  std::array<jack_port_t*, 2> audioOut_{};
  // The audio thread's: where the click sounding now is, per output frame of the cycle.
  std::size_t clickPosition_ = clickFrames;
  std::vector<jack_nframes_t> clickStarts_;
  // Set aside at the start: play() writes past partSize_, then publishes the new size to the process callback.
  std::vector<MIDIEvent> part_;
  std::vector<std::int64_t> playedFrames_;
  std::atomic<std::size_t> partSize_{0};
  std::atomic<std::size_t> playedCount_{0};
  bool active_ = false;
  // Written by the process callback only.
  std::array<std::vector<float>, 2> audio_;
  std::atomic<std::size_t> recordedFrames_{0};
  std::vector<MIDIEvent> midi_;
  std::atomic<std::size_t> midiCount_{0};
  std::atomic<bool> overflowed_{false};
  std::atomic<int> xruns_{0};
  std::atomic<std::size_t> periodFrames_{0};
  bool started_ = false;
  jack_nframes_t firstFrame_ = 0;
};

} // namespace zemtrio
