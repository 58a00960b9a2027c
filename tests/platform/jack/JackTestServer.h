#pragma once

#include <sys/types.h>

#include <string>

namespace zemtrio {

// A private JACK server for one test or measurement: `jackd --no-realtime -d dummy -r 48000 -p 256` under a
// name of its own, so that runs never meet each other or a user's server. Started by the constructor, which
// waits (polling, at most ten seconds) until clients can connect; stopped by stop() or the destructor.
// With ZEMTRIO_TEST_SERVER=pipewire (the test program run through pw-jack, so that PipeWire's libjack is
// loaded) it is a private headless PipeWire instead (headless-pipewire.sh beside this file): in a runtime folder
// of its own, at 48 kHz with 256 frames, reached as the default server (its name is empty).
class JackTestServer {
public:
  static constexpr int sampleRate = 48000;
  static constexpr int periodFrames = 256;

  // Tests run the server synchronously with a long client timeout: on a busy machine without real-time
  // scheduling a late client then delays the cycle instead of running in the next one or being thrown out.
  // Measurements run it as it comes.
  enum class Mode { synchronous, asIs };

  explicit JackTestServer(Mode mode = Mode::synchronous);
  ~JackTestServer();
  JackTestServer(const JackTestServer&) = delete;
  JackTestServer& operator=(const JackTestServer&) = delete;

  const std::string& name() const noexcept { return name_; }
  // Whether this run talks to PipeWire's JACK rather than jackd.
  static bool isPipeWire();
  // Terminates the server and waits for it to exit.
  void stop();
  // Stops it and starts it again under the same name (a user restarting the server).
  void restart();
  // Freezes the server (SIGSTOP) and lets it go on (SIGCONT): a server that does not answer for a while.
  void pause();
  void resume();

private:
  void start();
  void startJackd();
  void startPipeWire();

  Mode mode_;
  std::string name_;
  pid_t pid_ = -1;
  bool ownChild_ = true; // PipeWire is started by the script and is not our child
  std::string folder_;
};

} // namespace zemtrio
