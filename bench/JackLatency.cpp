// Measures the JACK backend on a private `jackd --no-realtime -d dummy -r 48000 -p 256`:
//   1. latency from "play this buffer now" to its first frame at our output port, in frames counted from the
//      first frame of the last cycle rendered before the request (one period when the next cycle takes it up),
//      beside the playback latency JACK reports for the physical port after ours;
//   2. error of time-stamped MIDI output at the receiving port, in frames, by how far ahead it was sent.
// A frame's host time is JACK's estimate of when its cycle starts; a dummy server without real-time scheduling
// runs its cycles up to tens of milliseconds off those times on a busy machine, which is why the play-now
// latency is counted in frames of the output stream rather than from the host time of the request.
// Figures go to stdout, each with the xruns the server reported meanwhile; nothing is asserted.
// Run: build/default/bench/jack_latency [trials] [--sync]   (--sync: the server as the integration tests run it)

#include "platform/jack/JackBackend.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/SerialQueue.h"

#include "JackProbeClient.h"
#include "JackTestServer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace zemtrio {

namespace {

constexpr double nanosecondsPerFrame = 1e9 / JackTestServer::sampleRate;
constexpr double periodNanoseconds = JackTestServer::periodFrames * nanosecondsPerFrame;

std::uint64_t now() { return HostClock().nowHostTime(); }

template <typename Condition> bool waitFor(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!condition())
    if (std::chrono::steady_clock::now() > deadline) return false;
  return true;
}

// Lets the next request land anywhere within a period.
void pauseAtRandom(std::mt19937& random) {
  std::uniform_int_distribution<int> microseconds(2000, 2000 + static_cast<int>(periodNanoseconds / 1000));
  std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
}

// One line of figures, with the xruns the server reported while they were taken.
void report(const char* what, std::vector<double> frames, int xruns) {
  std::sort(frames.begin(), frames.end());
  const auto at = [&](double fraction) {
    return frames[static_cast<std::size_t>(fraction * double(frames.size() - 1))];
  };
  std::printf("%-40s n=%3zu  min %7.2f  median %7.2f  p95 %7.2f  max %7.2f frames (max %.2f periods)  xruns %d\n", what,
              frames.size(), frames.front(), at(0.5), at(0.95), frames.back(),
              frames.back() / JackTestServer::periodFrames, xruns);
}

std::vector<double> playNowLatencies(AudioGraph& graph, JackProbeClient& listener, int trials, std::mt19937& random) {
  const AudioFormat mono{JackTestServer::sampleRate, 1};
  PlayerNode& player = graph.attachPlayer(mono, graph.mainMixer());
  auto click = std::make_shared<PCMBuffer>(mono, 32);
  click->setFrameLength(32);
  std::fill_n(click->channel(0).data(), 32, 1.0F);
  player.play();
  std::vector<double> latencies;
  for (int trial = 0; trial < trials; ++trial) {
    listener.listen();
    pauseAtRandom(random);
    const std::int64_t rendered = graph.lastRenderTime()->sampleTime;
    player.scheduleBuffer(click);
    if (!waitFor([&] { return listener.heard().has_value(); })) continue;
    latencies.push_back(static_cast<double>(listener.heard()->frame - rendered));
  }
  return latencies;
}

// Signed: positive when the message arrived after its time stamp.
std::vector<double> midiErrors(MIDIPlatform& midi, MIDIEndpointRef destination, JackProbeClient& synth,
                               double leadFrames, int trials, std::mt19937& random) {
  std::vector<double> errors;
  for (int trial = 0; trial < trials; ++trial) {
    synth.listenMIDI();
    pauseAtRandom(random);
    const std::uint64_t at = now() + static_cast<std::uint64_t>(leadFrames * nanosecondsPerFrame);
    midi.send(destination, {{at, {0x90, 60, 100}}});
    if (!waitFor([&] { return synth.receivedMIDI().has_value(); })) continue;
    errors.push_back((static_cast<double>(synth.receivedMIDI()->hostTime) - static_cast<double>(at)) /
                     nanosecondsPerFrame);
  }
  return errors;
}

} // namespace

} // namespace zemtrio

using namespace zemtrio;

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool sync = std::find(args.begin(), args.end(), "--sync") != args.end();
  const int trials = !args.empty() && args[0] != "--sync" ? std::atoi(args[0].c_str()) : 200;
  JackTestServer server(sync ? JackTestServer::Mode::synchronous : JackTestServer::Mode::asIs);
  SerialQueue events("app.zemtrio.bench-events");
  const std::shared_ptr<JackBackend> backend = JackBackend::open(events, {.serverName = server.name()});
  if (!backend) {
    std::fprintf(stderr, "jack_latency: could not join %s\n", server.name().c_str());
    return 1;
  }
  JackProbeClient probe(server.name(), "probe");
  probe.connect(backend->jackClientName() + ":out_1", probe.port("audio_in"));
  std::mt19937 random(42);
  std::printf("jackd --no-realtime%s -d dummy -r %d -p %d (period %.2f ms)\n", sync ? " --sync --timeout 2000" : "",
              JackTestServer::sampleRate, JackTestServer::periodFrames, periodNanoseconds / 1e6);

  int xruns = probe.xruns();
  report("play now -> first frame at our output", playNowLatencies(backend->audio(), probe, trials, random),
         probe.xruns() - xruns);
  jack_latency_range_t playback{};
  jack_port_get_latency_range(jack_port_by_name(probe.client(), "system:playback_1"), JackPlaybackLatency, &playback);
  std::printf("%-40s %u frames\n", "JACK's playback latency of system:playback_1", playback.max);

  MIDIPlatform& midi = backend->midi();
  MIDIEndpointRef destination = 0;
  for (const MIDIEndpoint& endpoint : midi.destinations())
    if (endpoint.ownerName == probe.name()) destination = endpoint.ref;
  probe.listenMIDI();
  midi.send(destination, {{0, {0xB0, 123, 0}}}); // connects our output port to the probe
  waitFor([&] { return probe.receivedMIDI().has_value(); });
  for (const double periods : {0.5, 1.0, 1.5, 4.0, 20.0}) {
    xruns = probe.xruns();
    const std::vector<double> errors =
        midiErrors(midi, destination, probe, periods * JackTestServer::periodFrames, trials, random);
    const auto exact =
        std::count_if(errors.begin(), errors.end(), [](double error) { return std::fabs(error) <= 0.5; });
    char what[64];
    std::snprintf(what, sizeof what, "MIDI out error, sent %4.1f periods ahead", periods);
    report(what, errors, probe.xruns() - xruns);
    std::printf("%-40s %ld of %zu at the exact frame\n", "", static_cast<long>(exact), errors.size());
  }
  return 0;
}
