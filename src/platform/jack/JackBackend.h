#pragma once

#include "platform/audio/AudioGraph.h"
#include "platform/backend/Backend.h"
#include "platform/jack/JackClock.h"
#include "platform/jack/JackMIDIPlatform.h"
#include "platform/jack/JackMIDIThread.h"
#include "platform/runtime/AudioCycle.h"
#include "platform/runtime/Executor.h"

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zemtrio {

// Our JACK client "Zemtrio": stereo audio out (connected to the first physical playback ports unless told not
// to), stereo audio in (joined to the keyboard's own audio alone, never to any capture port), one MIDI in and one
// MIDI out. Its process callback renders the audio graph and moves MIDI; port and connection changes raise
// notifications on the events executor (only losing the physical ports we play on, or the keyboard's audio, is a
// route change), a server shutdown raises an interruption.
class JackBackend final : public Backend, public std::enable_shared_from_this<JackBackend> {
public:
  static constexpr const char* clientName = "Zemtrio";

  // Connects to the running server (the default one, or the one named) without starting one; none when no
  // server answers or the client cannot be set up.
  static std::shared_ptr<JackBackend> open(Executor& events, const BackendOptions& options = {});
  // Leaves the server. Never from one of the backend's callbacks or handlers (they run on its threads).
  ~JackBackend() override;

  AudioGraph& audio() noexcept override { return *graph_; }
  MIDIPlatform& midi() noexcept override { return *midi_; }
  bool isSimulated() const noexcept override { return false; }
  // "JACK", or "JACK (PipeWire 0.3.65)" where the JACK library is PipeWire's own.
  std::string serverName() const override;
  bool lostItsServer() const noexcept override { return serverGone_; }
  void setConnectsPorts(bool connects) override;
  // Other clients' audio outputs, one source per client (the part of the port's name before ':'), in port order:
  // "system" (jackd's capture ports), through PipeWire its device nodes and programs, and a sink's monitor ports
  // apart, as "Monitor of" the sink. No card.
  std::vector<CaptureSource> captureSources() override;
  // Followed on the MIDI thread, now and whenever ports come and go.
  void setKeyboardAudio(const KeyboardAudioChoice& choice, const std::optional<KeyboardIdentity>& keyboard) override;
  // The name the server gave us ("Zemtrio", or with a suffix when that was taken).
  std::string jackClientName() const;

private:
  struct ClientCloser {
    void operator()(jack_client_t* client) const noexcept { jack_client_close(client); }
  };

  JackBackend(Executor& events, jack_client_t* client);
  void start(bool connectPorts);
  void registerAudioPorts();
  void installCallbacks();
  void connectPlaybackPorts();
  void readRoute();
  void applyConnection(const jack_port_t* ours, const std::string& other, bool connected, bool playsOnDevice);
  void publishRoute();
  void followKeyboardAudio();
  void joinKeyboardAudio(const std::optional<CaptureSource>& source);
  std::vector<std::string>* connectionsOf(const jack_port_t* ours);
  double serviceMIDI();
  void keyboardAudioIsStale() noexcept;
  void watchServer();
  void readLatency();

  // JACK's threads.
  static int process(jack_nframes_t frames, void* self) noexcept;
  static void shutdown(jack_status_t code, const char* reason, void* self) noexcept;
  static void serverShutdown(void* self) noexcept;
  static void portRegistered(jack_port_id_t port, int registered, void* self) noexcept;
  static void portsConnected(jack_port_id_t a, jack_port_id_t b, int connected, void* self) noexcept;
  static void portRenamed(jack_port_id_t port, const char* oldName, const char* newName, void* self) noexcept;
  void portChanged(jack_port_id_t port, const char* goneName) noexcept;
  AudioCycle cycle(jack_nframes_t frames) noexcept;

  Executor& events_;
  std::unique_ptr<jack_client_t, ClientCloser> client_;
  std::array<jack_port_t*, 2> outputs_{};
  std::array<jack_port_t*, 2> inputs_{};
  std::shared_ptr<AudioGraph> graph_;
  // Delivers MIDI input, connects the MIDI outputs, follows the keyboard's audio, watches the server and measures
  // the clock; the destructor ends it first. Made before the platform, which rings it.
  JackMIDIThread midiThread_;
  std::shared_ptr<JackMIDIPlatform> midi_;
  JackClock clock_;
  // What each of our audio ports is connected to, kept up to date from JACK's connection callbacks: reading
  // the connections anew could miss one that the server has announced but not switched to yet.
  std::mutex routeMutex_;
  std::array<std::vector<std::string>, 2> outputConnections_;
  std::array<std::vector<std::string>, 2> inputConnections_;
  // The physical playback ports our outputs were joined to (a device we play on).
  std::set<std::string> playbackPorts_;
  // The keyboard's audio source as last found, which the route names while one of its ports reaches our inputs.
  std::optional<CaptureSource> keyboardSource_;
  std::atomic<bool> serverGone_{false}; // set by the shutdown callback
  std::atomic<bool> connectsPorts_{false};
  bool active_ = false;
  bool interruptionRaised_ = false; // the MIDI thread's

  // The keyboard's audio as asked (main thread), found again on the MIDI thread whenever it is stale: asked anew,
  // or a port came or went (JACK's notification thread only sets the flag).
  std::mutex keyboardAudioMutex_;
  KeyboardAudioChoice keyboardAudioChoice_;
  std::optional<KeyboardIdentity> keyboard_;
  std::atomic<bool> keyboardAudioStale_{true};
  // The MIDI thread's: the joins we made to our inputs, capture port and our port, which we undo when the source
  // changes (the user's own joins are left alone).
  std::vector<std::pair<std::string, std::string>> keyboardAudioJoins_;

  // Audio thread only: JACK's 32-bit frame counter, widened.
  bool counting_ = false;
  jack_nframes_t lastFrame_ = 0;
  std::int64_t sampleTime_ = 0;
  // The MIDI thread's: when the clock is measured next, in host seconds.
  double nextClockMeasurement_ = 0;
};

} // namespace zemtrio
