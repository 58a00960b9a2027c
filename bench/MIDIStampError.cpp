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
#include "JackTestServer.h"
#include "platform/WaitUntil.h"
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

constexpr double nanosecondsPerFrame = 1e9 / JackTestServer::sampleRate;
constexpr double bpm = 120;
// JACK gives times in whole microseconds: the comparison itself is that fine, some 0.05 frames.
constexpr double jackResolutionFrames = 1000 / nanosecondsPerFrame;

// Forwards everything to the platform underneath and keeps every packet sent through it, with its stamp.
class StampKeepingMIDIPlatform final : public MIDIPlatform {
public:
  StampKeepingMIDIPlatform(Executor& notifications, MIDIPlatform& platform)
      : MIDIPlatform(notifications), platform_(platform) {}

  std::vector<MIDIEndpoint> sources() override { return platform_.sources(); }
  std::vector<MIDIEndpoint> destinations() override { return platform_.destinations(); }
  void connectSource(MIDIEndpointRef source) override { platform_.connectSource(source); }
  void disconnectSource(MIDIEndpointRef source) override { platform_.disconnectSource(source); }
  bool send(MIDIEndpointRef destination, const MIDIPacketList& packets) override {
    {
      const std::lock_guard lock(sentMutex_);
      sent_.insert(sent_.end(), packets.begin(), packets.end());
    }
    return platform_.send(destination, packets);
  }
  void flush(MIDIEndpointRef destination) override { platform_.flush(destination); }
  bool isDrained() const override { return platform_.isDrained(); }

  MIDIPacketList sent() const {
    const std::lock_guard lock(sentMutex_);
    return sent_;
  }

private:
  MIDIPlatform& platform_;
  mutable std::mutex sentMutex_;
  MIDIPacketList sent_;
};

// How many frames from the frame nearest its stamp a note arrived, from the error in fractions of a frame.
long wholeFrames(double error) { return std::fabs(error) <= 0.5 + jackResolutionFrames ? 0 : std::lround(error); }

bool isNote(std::uint8_t status) { return (status & 0xE0) == 0x80; }

ProgressionPlaybackSnapshot progression() {
  ProgressionPlaybackSnapshot snapshot;
  for (const char* chord : {"C", "Am", "F", "G"}) {
    ProgressionStep step;
    step.name = chord;
    snapshot.steps.push_back(step);
  }
  snapshot.bpm = bpm;
  snapshot.style = PianoPlayStyle::blockArpeggio;
  snapshot.melody = true;
  snapshot.seed = 7;
  return snapshot;
}

struct StampedNote {
  std::uint64_t timeStamp = 0;
  std::array<std::uint8_t, 3> bytes{};
};

// The note messages sent with a stamp (three bytes each, several to a packet), in the order the platform writes
// them: by stamp, ties as sent.
std::vector<StampedNote> stampedNotes(const MIDIPacketList& sent) {
  std::vector<StampedNote> notes;
  for (const MIDIPacket& packet : sent)
    for (std::size_t at = 0; packet.timeStamp != 0 && at + 3 <= packet.bytes.size(); at += 3)
      if (isNote(packet.bytes[at]))
        notes.push_back({packet.timeStamp, {packet.bytes[at], packet.bytes[at + 1], packet.bytes[at + 2]}});
  std::ranges::stable_sort(notes, {}, &StampedNote::timeStamp);
  return notes;
}

// The recorder's MIDI input as a destination, joined to our output port by an all-notes-off (as `play` does with
// its panic), so that the first notes do not wait for the connection; 0 if it does not appear.
MIDIEndpointRef joinRecorder(MIDIPlatform& midi, const JackRecorder& recorder) {
  MIDIEndpointRef destination = 0;
  waitUntil([&] {
    for (const MIDIEndpoint& endpoint : midi.destinations())
      if (endpoint.ownerName == recorder.name()) destination = endpoint.ref;
    return destination != 0;
  });
  if (destination != 0) {
    midi.send(destination, {{0, {0xB0, 123, 0}}});
    waitUntil([&] { return midi.isDrained(); });
  }
  return destination;
}

// Arrival minus stamp of each note, in frames; none if a note arrived that is not the one sent next.
std::optional<std::vector<double>> errorsInFrames(const std::vector<JackRecorder::MIDIEvent>& arrived,
                                                  const std::vector<StampedNote>& sent) {
  std::vector<double> errors;
  for (std::size_t i = 0; i < std::min(arrived.size(), sent.size()); ++i) {
    if (sent[i].bytes != arrived[i].bytes) return std::nullopt;
    errors.push_back((static_cast<double>(arrived[i].hostTime) - static_cast<double>(sent[i].timeStamp)) /
                     nanosecondsPerFrame);
  }
  return errors;
}

void report(const std::vector<double>& errors, std::size_t sent, std::size_t arrived, int bars, int xruns) {
  const auto size = [](double error) { return std::fabs(error); };
  std::vector<double> sorted = errors;
  std::ranges::sort(sorted);
  const double median = sorted[sorted.size() / 2];
  const double largest = std::ranges::max(errors, {}, size);
  std::printf("jackd --no-realtime -d dummy -r %d -p %d; nproc %u\n", JackTestServer::sampleRate,
              JackTestServer::periodFrames, std::thread::hardware_concurrency());
  std::printf("%-32s %zu sent with a stamp, %zu arrived (%d bars at %.0f bpm)\n", "notes", sent, arrived, bars, bpm);
  std::printf("%-32s %ld frames (%+.3f)\n", "arrival - stamp, median", wholeFrames(median), median);
  std::printf("%-32s %ld frames (%+.3f)\n", "arrival - stamp, largest", wholeFrames(largest), largest);
  std::printf("%-32s %ld of %zu\n", "at the frame nearest the stamp",
              static_cast<long>(std::ranges::count(errors | std::views::transform(wholeFrames), 0L)), errors.size());
  std::printf("%-32s %d\n", "JACK xruns", xruns);
}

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
  const double seconds = bars * ProgressionSequence::barDuration(bpm) + 2;
  JackRecorder recorder(server.name(), "midi-recorder", seconds + 10);
  const MIDIEndpointRef destination = joinRecorder(backend->midi(), recorder);

  StampKeepingMIDIPlatform stamps(events, backend->midi());
  SerialQueue queue{QueueLabel::progressionMIDI};
  const HostClock clock;
  const auto transport = ProgressionMIDITransport::make(queue, clock);
  const auto ignorePosition = [](const ProgressionPosition&) {};
  transport->start(progression(), {stamps, destination}, ignorePosition, bars).wait();
  // JACK's clock and the host clock drift apart: measured again as often as the backend does.
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
       std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(100)))
    recorder.measureClock();
  recorder.stop();
  transport->stop().wait();

  std::vector<JackRecorder::MIDIEvent> arrived = recorder.midi();
  std::erase_if(arrived, [](const JackRecorder::MIDIEvent& event) { return !isNote(event.bytes[0]); });
  const std::vector<StampedNote> sent = stampedNotes(stamps.sent());
  const std::optional<std::vector<double>> errors = errorsInFrames(arrived, sent);
  if (!errors || errors->empty()) {
    std::fprintf(stderr, "midi_stamp_error: %s\n", errors ? "no note arrived" : "the notes arrived out of order");
    return 1;
  }
  report(*errors, sent.size(), arrived.size(), bars, watcher.xruns());
  return 0;
}

} // namespace

} // namespace zemtrio

int main(int argc, char** argv) { return zemtrio::run(argc > 1 ? std::atoi(argv[1]) : 8); }
