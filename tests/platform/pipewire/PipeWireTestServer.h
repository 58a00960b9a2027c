#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace zemtrio {

// A private headless PipeWire for one test (headless-pipewire.sh's pw_up, in a folder of its own): 48 kHz, 256
// frames, no session manager. Its sink "Built-in Audio Analog Stereo" and the loop-back "USB Keyboard Audio" (what
// is played into its playback ports comes out of its monitor ports a cycle later) are named below. The constructor sets
// XDG_RUNTIME_DIR for this process and its children (the CLI), and returns once a native client can connect
// (polling, at most ten seconds), or throws std::runtime_error and leaves the folder with PipeWire's log; the
// destructor stops the server, removes its folder and puts the variable back.
// The script's shell stays as the server's parent and goes with the thread that started it, even when the test is
// killed.
class PipeWireTestServer {
public:
  static constexpr int sampleRate = 48000;
  static constexpr int quantum = 256;
  static constexpr const char* sink = "alsa_output.builtin";
  static constexpr const char* sinkLeft = "alsa_output.builtin:playback_FL";
  static constexpr const char* sinkRight = "alsa_output.builtin:playback_FR";
  static constexpr const char* loopBack = "usb_keyboard";
  static constexpr const char* loopBackLeft = "usb_keyboard:playback_FL";
  static constexpr const char* loopBackRight = "usb_keyboard:playback_FR";
  static constexpr const char* loopBackMonitorLeft = "usb_keyboard:monitor_FL";
  static constexpr const char* loopBackMonitorRight = "usb_keyboard:monitor_FR";

  PipeWireTestServer();
  ~PipeWireTestServer();
  PipeWireTestServer(const PipeWireTestServer&) = delete;
  PipeWireTestServer& operator=(const PipeWireTestServer&) = delete;

  // The folder clients find the server in (XDG_RUNTIME_DIR).
  std::string runtimeFolder() const { return folder_ + "/run"; }
  // Terminates the server and waits for it to exit.
  void stop();
  // Stops it and starts it again in the same folder, where clients find it again.
  void restart();
  // Freezes the server (SIGSTOP) and lets it go on (SIGCONT).
  void pause();
  void resume();
  // The graph's quantum and rate from now on (the "settings" metadata's clock.force-quantum and clock.force-rate,
  // as pw-metadata sets them); 0 lets the graph choose again.
  void forceQuantum(int frames);
  void forceRate(int hertz);
  // The "default" metadata's default.audio.sink, {"name": nodeName}, as a session manager writes it; an empty
  // name removes it.
  void setDefaultSink(const std::string& nodeName);

private:
  void start();
  void restoreRuntimeFolder();
  void setMetadata(const std::string& metadata, const std::string& key, const std::optional<std::string>& value,
                   const char* type = nullptr);

  std::string folder_;
  std::optional<std::string> formerRuntimeFolder_;
  pid_t shell_ = -1;  // the script's shell, our child
  pid_t server_ = -1; // PipeWire, the shell's child
};

} // namespace zemtrio
