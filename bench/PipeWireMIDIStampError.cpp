// Where the MIDI transport's notes arrive against their time stamps on a private headless PipeWire (quantum 256 at
// 48 kHz), through the native backend: ProgressionMIDITransport plays a few bars to a keyboard (a native client named
// as PipeWire's MIDI bridge names one), which logs every message with the frame it arrived at and that frame's host
// time from the graph's clock. Compared, for every note: the stamp the transport handed to the platform and the host
// time of its frame. Goal: 0, every note at the frame nearest its stamp. Nothing is asserted.
// Run: ZEMTRIO_PREFIX=build/x build/x/bench/pipewire_midi_stamp_error [bars (8)] [quantum (256)]

#include "PipeWireProbeClient.h"
#include "PipeWireTestServer.h"
#include "StampRun.h"
#include "StampedNote.h"
#include "platform/midi/StampKeepingMIDIPlatform.h"
#include "platform/pipewire/PipeWireBackend.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/QueueLabel.h"
#include "platform/runtime/SerialQueue.h"
#include "playback/ProgressionMIDITransport.h"
#include "progression/ProgressionSequence.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zemtrio {

namespace {

int run(int bars, int quantum) {
  PipeWireTestServer server;
  if (quantum != PipeWireTestServer::quantum) server.forceQuantum(quantum);
  SerialQueue events{QueueLabel::applicationIdentifier + ".bench-events"};
  const std::shared_ptr<PipeWireBackend> backend = PipeWireBackend::open(events, {.connectPorts = false});
  if (!backend) {
    std::fprintf(stderr, "pipewire_midi_stamp_error: the backend did not open on the headless PipeWire\n");
    return 1;
  }
  PipeWireProbeClient keyboard(PipeWireProbeIdentity::keyboard("Stamp Keyboard"));
  const MIDIEndpointRef destination = joinStampTarget(
      backend->midi(), [&](const MIDIEndpoint& endpoint) { return endpoint.portName == keyboard.midiInPort(); });
  if (destination == 0) {
    std::fprintf(stderr, "pipewire_midi_stamp_error: the keyboard did not appear\n");
    return 1;
  }
  keyboard.logMIDI();
  StampKeepingMIDIPlatform stamps(events, backend->midi());
  SerialQueue queue{QueueLabel::progressionMIDI};
  const HostClock clock;
  const auto transport = ProgressionMIDITransport::make(queue, clock);
  transport->start(stampRunProgression(), {stamps, destination}, [](const ProgressionPosition&) {}, bars).wait();
  std::this_thread::sleep_for(std::chrono::duration<double>(bars * ProgressionSequence::barDuration(stampRunBpm) + 2));
  transport->stop().wait();

  std::vector<StampedNote> arrived;
  for (const PipeWireProbeClient::Received& message : keyboard.loggedMIDI())
    if (isNote(message.bytes[0])) arrived.push_back({message.mark.hostTime, message.bytes});
  const std::vector<StampedNote> sent = stampedNotes(stamps.sent());
  const std::optional<std::vector<double>> errors = errorsInFrames(arrived, sent);
  if (!errors || errors->empty()) {
    std::fprintf(stderr, "pipewire_midi_stamp_error: %s\n",
                 errors ? "no note arrived" : "the notes arrived out of order");
    return 1;
  }
  reportStampErrors(*errors, sent.size(), arrived.size(),
                    "headless PipeWire, quantum " + std::to_string(keyboard.quantum()) + " at 48000 Hz",
                    std::to_string(bars) + " bars at 120 bpm", keyboard.xruns());
  return 0;
}

} // namespace

} // namespace zemtrio

int main(int argc, char** argv) {
  return zemtrio::run(argc > 1 ? std::atoi(argv[1]) : 8, argc > 2 ? std::atoi(argv[2]) : 256);
}
