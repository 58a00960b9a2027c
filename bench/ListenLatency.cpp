// Key press to `zemtrio-cli listen --json` line, on a private jackd (dummy driver, 256 frames at 48 kHz, run as it
// comes), or with --server=pipewire on a private headless PipeWire (quantum 256 at 48 kHz, the native backend and a
// native keyboard, no JACK library in the listening process): from the host time of the frame the keyboard's
// note-on falls in, to the line's own time stamp (the listener's work) and to the moment this program reads it (the
// pipe as well). Goal: within one period (5.33 ms) plus 1 ms.
// Run: ZEMTRIO_PREFIX=build/x build/x/bench/listen_latency [--server=pipewire]

#include "CLIProcess.h"
#include "JackProbeClient.h"
#include "JackTestServer.h"
#include "PipeWireProbeClient.h"
#include "PipeWireTestServer.h"
#include "platform/runtime/HostClock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

constexpr int presses = 200;

double milliseconds(double seconds) { return seconds * 1e3; }

void report(const char* what, std::vector<double> figures) {
  std::sort(figures.begin(), figures.end());
  const auto at = [&](double fraction) {
    return figures[static_cast<std::size_t>(fraction * double(figures.size() - 1))];
  };
  std::printf("%-34s n=%3zu  min %6.2f  median %6.2f  p95 %6.2f  max %6.2f ms\n", what, figures.size(), figures.front(),
              at(0.5), at(0.95), figures.back());
}

// Plays the message and returns the host time of its frame; none if the server did not take it.
template <typename Keyboard> std::optional<std::uint64_t> play(Keyboard& keyboard, std::uint8_t status, int note) {
  keyboard.sendMIDI({status, static_cast<std::uint8_t>(note), status == 0x90 ? std::uint8_t{100} : std::uint8_t{0}}, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!keyboard.sentMIDI())
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
  return keyboard.sentMIDI()->hostTime;
}

// `keyboard` plays into `listen`, which listens to the keyboard named `device`.
template <typename Keyboard>
int measure(Keyboard& keyboard, const std::string& device, CLIProcess& listen, double periodMilliseconds) {
  if (!listen.connectedTo(device)) {
    std::fprintf(stderr, "listen did not find the keyboard\n");
    return 1;
  }
  const auto heldIs = [](std::vector<int> notes) {
    return [notes](const nlohmann::json& line) { return line["held"] == nlohmann::json(notes); };
  };
  // A connection may run only from a later cycle: the first note again until it arrives.
  while (!(play(keyboard, 0x90, 48) && listen.until(heldIs({48}), 0.5))) {
  }
  play(keyboard, 0x80, 48);
  listen.until(heldIs({}));

  std::vector<double> stamped;
  std::vector<double> read;
  for (int i = 0; i < presses; ++i) {
    const int note = 60 + i % 12;
    const std::optional<std::uint64_t> pressed = play(keyboard, 0x90, note);
    const std::optional<nlohmann::json> line = pressed ? listen.until(heldIs({note})) : std::nullopt;
    const std::uint64_t readAt = HostClock().nowHostTime();
    if (!line) {
      std::fprintf(stderr, "press %d was not shown\n", i);
      return 1;
    }
    stamped.push_back(milliseconds((*line)["time"].get<double>() - HostClock::seconds(*pressed)));
    read.push_back(milliseconds(HostClock::seconds(readAt) - HostClock::seconds(*pressed)));
    play(keyboard, 0x80, note);
    listen.until(heldIs({}));
  }
  report("key press to the line's time", stamped);
  report("key press to the line read", read);
  std::printf("period %.2f ms; xruns %d\n", periodMilliseconds, keyboard.xruns());
  return 0;
}

int onJack() {
  JackTestServer server(JackTestServer::Mode::asIs);
  JackProbeClient keyboard(server.name(), "Test Keyboard", MIDIPortLook::keyboard);
  CLIProcess listen(server.name(), {"listen", "--json"});
  std::printf("jackd --no-realtime -d dummy -r %d -p %d\n", JackTestServer::sampleRate, JackTestServer::periodFrames);
  return measure(keyboard, keyboard.name(), listen,
                 1e3 * JackTestServer::periodFrames / JackTestServer::sampleRate);
}

int onPipeWire() {
  PipeWireTestServer server;
  PipeWireProbeClient keyboard(PipeWireProbeIdentity::keyboard("Test Keyboard"));
  CLIProcess listen(CLIProcess::Server::pipewire, {"listen", "--json"});
  std::printf("headless PipeWire, quantum %d at %d Hz\n", PipeWireTestServer::quantum, PipeWireTestServer::sampleRate);
  return measure(keyboard, keyboard.identity().device, listen,
                 1e3 * PipeWireTestServer::quantum / PipeWireTestServer::sampleRate);
}

} // namespace

} // namespace zemtrio

int main(int argc, char** argv) {
  return argc > 1 && std::string(argv[1]) == "--server=pipewire" ? zemtrio::onPipeWire() : zemtrio::onJack();
}
