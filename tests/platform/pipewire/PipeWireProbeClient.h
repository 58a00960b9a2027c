#pragma once

#include "PipeWireProbeIdentity.h"
#include "platform/pipewire/PipeWireLoop.h"
#include "PipeWireTestGraph.h"
#include "platform/ProbeAction.h"

#include <pipewire/filter.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// A native PipeWire client that tests play into Zemtrio and listen to it with: a pw_filter node whose process
// callback runs on PipeWire's real-time thread, with the ports audio_in, audio_out and the MIDI ports its
// identity names. It notes where each thing happened from the graph's own clock (the driver's position and
// CLOCK_MONOTONIC nanoseconds in spa_io_position), not from the backend's arithmetic. Every action is one-shot:
// arming it again forgets the last result; a part goes on where the last one ended. A keyboard has no audio ports
// and a capture source no MIDI ports: their actions there never finish.
class PipeWireProbeClient {
public:
  using Mark = ProbeMark;
  // A MIDI message that reached the MIDI input, and where.
  struct Received {
    Mark mark;
    std::array<std::uint8_t, 3> bytes{};
  };
  // The most messages logMIDI() keeps.
  static constexpr std::size_t maxLoggedMessages = 8192;
  // A stretch of audio_in: its samples (and audio_in_2's, where the probe has it), and where the first of them was.
  struct Recording {
    Mark first;
    std::vector<float> samples;
    std::vector<float> second;
  };
  // The longest stretch record() takes.
  static constexpr std::size_t maxRecordedFrames = 10 * 48000;
  // A MIDI message of a part, and when it is to be played.
  struct Timed {
    std::uint64_t hostTime = 0;
    std::array<std::uint8_t, 3> bytes{};
  };
  // The most messages playPart() takes, and attacks soundAttacks() takes, in all.
  static constexpr std::size_t maxPartMessages = 1024;
  // The frames of an attack soundAttacks() plays: a full-scale sample, then the rest at 0.3. Longer than the 1.5 ms
  // the looper's alignment looks for at 48 kHz, and found to the frame by its first sample.
  static constexpr std::uint32_t attackFrames = 96;

  // Connects and waits until the node has run two cycles and its ports are in the graph; throws
  // std::runtime_error when that takes more than five seconds.
  explicit PipeWireProbeClient(PipeWireProbeIdentity identity = PipeWireProbeIdentity::program("probe"));
  ~PipeWireProbeClient();
  PipeWireProbeClient(const PipeWireProbeClient&) = delete;
  PipeWireProbeClient& operator=(const PipeWireProbeClient&) = delete;

  const PipeWireProbeIdentity& identity() const noexcept { return identity_; }
  const std::string& name() const noexcept { return identity_.nodeName; }
  // "<node.name>:<port.name>", as pw-link names ports; then the full names of its own.
  std::string port(const std::string& portName) const { return name() + ":" + portName; }
  std::string audioInPort() const { return port("audio_in"); }
  std::string secondAudioInPort() const { return port("audio_in_2"); }
  std::string audioOutPort() const { return port("audio_out"); }
  std::string midiInPort() const { return port(identity_.midiInName); }
  std::string midiOutPort() const { return port(identity_.midiOutName); }
  std::uint32_t nodeId() const;

  // The graph as this client reads it; links by full port names.
  PipeWireTestGraph& graph() { return *graph_; }
  bool connect(const std::string& output, const std::string& input) { return graph_->connect(output, input); }
  bool disconnect(const std::string& output, const std::string& input) { return graph_->disconnect(output, input); }
  // Whether the server went away under the probe.
  bool isLost() const noexcept { return connection_->isLost(); }

  // The cycles run so far, and the frames and sample rate of the last one.
  std::uint64_t cycles() const noexcept { return cycles_.load(); }
  std::uint32_t quantum() const noexcept { return quantum_.load(); }
  std::uint32_t sampleRate() const noexcept { return sampleRate_.load(); }
  // Cycles the graph ran without the probe (its driver's position jumped by more than a cycle): pw_filter reports
  // no xruns of its own.
  int xruns() const noexcept { return xruns_.load(); }

  // audio_in: the first frame louder than 0.25 from now on.
  void listen();
  std::optional<Mark> heard() const { return heard_.result(); }
  // audio_out: one full-scale sample at the frame of `hostTime` (at once if that has passed). PipeWire gives a port
  // that is not linked no buffer: until it is, the click waits, and so does a MIDI message.
  void click(std::uint64_t hostTime);
  std::optional<Mark> clicked() const { return clicked_.result(); }
  // The MIDI input: the first message from now on, and its first three bytes (read them once it arrived).
  void listenMIDI();
  std::optional<Mark> receivedMIDI() const { return receivedMIDI_.result(); }
  std::array<std::uint8_t, 3> receivedBytes() const { return receivedBytes_; }
  // The MIDI input: every message from now on (the first maxLoggedMessages), in the order they came.
  void logMIDI();
  std::vector<Received> loggedMIDI() const;
  // The MIDI output: a three-byte message at the frame of `hostTime` (at once for 0, or if that has passed).
  void sendMIDI(std::array<std::uint8_t, 3> message, std::uint64_t hostTime);
  std::optional<Mark> sentMIDI() const { return sentMIDI_.result(); }
  // The MIDI output: a part, the messages after those given before (in ascending host time), each at the frame of its
  // host time (at once if that has passed); beyond maxPartMessages in all, the rest are left out. A keyboard played.
  void playPart(const std::vector<Timed>& messages);
  // Where the messages of the part left, in the order given, as far as they have.
  std::vector<Mark> partPlayed() const;
  // audio_out: a keyboard's own sound, an attack at the frame of each host time after those given before (ascending;
  // at once if it has passed), for at most maxPartMessages in all. An attack begun cuts the one before short.
  void soundAttacks(const std::vector<std::uint64_t>& hostTimes);
  // Where the attacks began, in the order given, as far as they have.
  std::vector<Mark> attacksSounded() const;
  // audio_in (and audio_in_2): `frames` frames (at most maxRecordedFrames) from the next cycle on, or those until
  // endRecording(); silence while it is not linked. They lie on the graph's frame clock from the first: cycles the
  // graph ran without the probe leave silence where they were, rather than moving what follows.
  void record(std::size_t frames);
  // Ends the recording at the end of the audio thread's next cycle.
  void endRecording();
  std::optional<Recording> recorded() const;

private:
  using Action = ProbeAction;
  // The graph's clock in one cycle, as the driver gives it.
  struct Cycle {
    std::int64_t firstFrame = 0;
    std::uint32_t frames = 0;
    std::uint64_t hostTime = 0;
    std::uint64_t duration = 0; // nanoseconds to the next cycle

    Mark markAt(std::uint32_t offset) const noexcept;
    // The offset of the frame of a host time (0 when it has passed); none while it is still ahead.
    std::optional<std::uint32_t> offsetOf(std::uint64_t time) const noexcept;
  };

  void start();
  void stop() noexcept;
  static void process(void* self, spa_io_position* position) noexcept;
  static void stateChanged(void* self, pw_filter_state old, pw_filter_state state, const char* error);
  void* addPort(pw_direction direction, const char* format, const std::string& name, bool device);
  void follow(const spa_io_clock& clock) noexcept;
  void hear(const Cycle& cycle) noexcept;
  void keep(const Cycle& cycle, const float* in, const float* second) noexcept;
  void play(const Cycle& cycle) noexcept;
  void receive(const Cycle& cycle) noexcept;
  void send(const Cycle& cycle) noexcept;
  void soundAttacksDue(const Cycle& cycle, float* out) noexcept;

  PipeWireProbeIdentity identity_;
  std::unique_ptr<PipeWireLoop> connection_;
  std::unique_ptr<PipeWireTestGraph> graph_;
  pw_filter* filter_ = nullptr;
  spa_hook filterListener_{};
  std::atomic<pw_filter_state> state_{PW_FILTER_STATE_UNCONNECTED};
  void* audioIn_ = nullptr;
  void* secondAudioIn_ = nullptr;
  void* audioOut_ = nullptr;
  void* midiIn_ = nullptr;
  void* midiOut_ = nullptr;

  Action heard_;
  Action clicked_;
  Action receivedMIDI_;
  Action sentMIDI_;
  Action recording_;
  std::array<std::uint8_t, 3> receivedBytes_{};
  std::atomic<bool> logging_{false};
  std::array<Received, maxLoggedMessages> logged_{}; // written by the audio thread up to loggedCount_
  std::atomic<std::size_t> loggedCount_{0};
  std::array<std::uint8_t, 3> sendBytes_{};
  // Written by the audio thread: audio_in's, and audio_in_2's where the probe has it.
  std::vector<float> recorded_ = std::vector<float>(maxRecordedFrames);
  std::vector<float> recordedSecond_ = std::vector<float>(identity_.secondInput ? maxRecordedFrames : 0);
  std::atomic<std::size_t> recordFrames_{0};
  std::atomic<std::uint64_t> recordRequest_{0};
  std::atomic<std::uint64_t> recordEnd_{0};           // the request to end now
  std::atomic<std::size_t> recordedLength_{0};        // the frames of the finished recording
  std::uint64_t recordingRequest_ = 0; // the audio thread's: the request it records, how far, from where
  std::size_t recordedFrames_ = 0;
  Mark recordingStart_;

  // The parts: the test thread writes past their published sizes, then publishes; the audio thread plays up to them
  // and publishes how far it came, with where each went.
  std::array<Timed, maxPartMessages> part_{};
  std::atomic<std::size_t> partSize_{0};
  std::array<Mark, maxPartMessages> partMarks_{};
  std::atomic<std::size_t> partPlayed_{0};
  std::array<std::uint64_t, maxPartMessages> attacks_{};
  std::atomic<std::size_t> attackCount_{0};
  std::array<Mark, maxPartMessages> attackMarks_{};
  std::atomic<std::size_t> attacksSounded_{0};
  std::uint32_t attackPosition_ = attackFrames; // the audio thread's: the frame of the attack sounding now

  std::atomic<std::uint64_t> cycles_{0};
  std::atomic<std::uint32_t> quantum_{0};
  std::atomic<std::uint32_t> sampleRate_{0};
  std::atomic<int> xruns_{0};
  std::uint32_t lastClock_ = SPA_ID_INVALID; // the audio thread's: the driver's clock id and where it was
  std::uint64_t expectedPosition_ = 0;
  std::uint64_t missedFrames_ = 0; // the audio thread's: the frames of its clock the graph ran before this cycle without it
};

} // namespace zemtrio
