// Where the MIDI transport's notes arrive against their time stamps, on a private jackd (dummy driver, 256 frames at
// 48 kHz, run as it comes). ProgressionMIDITransport plays a few bars through the JACK MIDI platform to a
// recorder's MIDI input. Compared, for every note message: the time stamp the transport handed to the platform (a
// host time, kept by a platform in between), and the host time of the frame at which the recorder received it
// (JACK's own conversion of that frame to JACK's time, in the receiving cycle, moved onto the host clock with
// JackClock). The error, in frames, is how far the platform places a stamp off its frame on JACK's clock (the clock
// offset, the cycle's arithmetic, the rounding, a message handed over too late), not how the stamps follow the
// music. Goal: 0, every note at the frame nearest its stamp (within half a frame, give or take JACK's microsecond).
// Nothing is asserted.
// Run: ZEMTRIO_PREFIX=build/x build/x/bench/midi_stamp_error [bars (8)]

#include "JackProbeClient.h"
#include "JackRecorder.h"
#include "platform/midi/StampKeepingMIDIPlatform.h"
#include "StampedNote.h"
#include "StampRun.h"
#include "JackTestServer.h"
#include "platform/jack/JackBackend.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/QueueLabel.h"
#include "platform/runtime/SerialQueue.h"
#include "playback/ProgressionMIDITransport.h"
#include "progression/ProgressionSequence.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <ranges>
#include <thread>
#include <vector>

namespace zemtrio {

namespace {

int run(int bars) {
  JackTestServer server(JackTestServer::Mode::asIs);
  SerialQueue events{QueueLabel::applicationIdentifier + ".bench-events"};
  const std::shared_ptr<JackBackend> backend =
      JackBackend::open(events, {.serverName = server.name(), .connectPorts = false});
  if (!backend) {
    std::fprintf(stderr, "midi_stamp_error: could not join %s\n", server.name().c_str());
    return 1;
  }
  JackProbeClient watcher(server.name(), "xrun-watcher");
  const double seconds = bars * ProgressionSequence::barDuration(stampRunBpm) + 2;
  JackRecorder recorder(server.name(), "midi-recorder", seconds + 10);
  const MIDIEndpointRef destination = joinStampTarget(
      backend->midi(), [&](const MIDIEndpoint& endpoint) { return endpoint.ownerName == recorder.name(); });

  StampKeepingMIDIPlatform stamps(events, backend->midi());
  SerialQueue queue{QueueLabel::progressionMIDI};
  const HostClock clock;
  const auto transport = ProgressionMIDITransport::make(queue, clock);
  const auto ignorePosition = [](const ProgressionPosition&) {};
  transport->start(stampRunProgression(), {stamps, destination}, ignorePosition, bars).wait();
  // JACK's clock and the host clock drift apart: measured again as often as the backend does.
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
       std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(100)))
    recorder.measureClock();
  recorder.stop();
  transport->stop().wait();

  const std::vector<StampedNote> arrived = recorder.notes();
  const std::vector<StampedNote> sent = stampedNotes(stamps.sent());
  const std::optional<std::vector<double>> errors = errorsInFrames(arrived, sent);
  if (!errors || errors->empty()) {
    std::fprintf(stderr, "midi_stamp_error: %s\n", errors ? "no note arrived" : "the notes arrived out of order");
    return 1;
  }
  reportStampErrors(*errors, sent.size(), arrived.size(), "jackd --no-realtime -d dummy -r 48000 -p 256",
                    std::to_string(bars) + " bars at 120 bpm", watcher.xruns());
  return 0;
}

} // namespace

} // namespace zemtrio

int main(int argc, char** argv) { return zemtrio::run(argc > 1 ? std::atoi(argv[1]) : 8); }
