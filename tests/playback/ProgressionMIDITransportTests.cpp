#include "playback/ProgressionMIDITransport.h"

#include "PlaybackPrinters.h"

#include "platform/runtime/HostClock.h"
#include "platform/runtime/ManualExecutor.h"
#include "platform/runtime/QueueLabel.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/sim/SimulatedMIDIPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace zemtrio {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs start at the clock's start, 1000 s; playback time 0 is 50 ms later.
constexpr double clockStart = 1000;
constexpr std::uint64_t origin = 1'000'050'000'000;

// What the transport hands to the platform, and when.
class RecordingMIDIPlatform final : public MIDIPlatform {
public:
  struct Call {
    std::uint64_t hostTime = 0;
    MIDIEndpointRef destination = 0;
    std::optional<MIDIPacketList> packets; // none: a flush

    bool operator==(const Call&) const = default;
  };

  RecordingMIDIPlatform(Executor& notifications, const Clock& clock) : MIDIPlatform(notifications), clock_(clock) {}

  std::vector<MIDIEndpoint> sources() override { return {}; }
  std::vector<MIDIEndpoint> destinations() override { return {}; }
  void connectSource(MIDIEndpointRef) override {}
  void disconnectSource(MIDIEndpointRef) override {}
  bool send(MIDIEndpointRef destination, const MIDIPacketList& packets) override {
    calls.push_back({clock_.nowHostTime(), destination, packets});
    return true;
  }
  void flush(MIDIEndpointRef destination) override { calls.push_back({clock_.nowHostTime(), destination, {}}); }

  // Every packet sent to the destination, in sending order.
  MIDIPacketList sent(MIDIEndpointRef destination) const {
    MIDIPacketList packets;
    for (const Call& call : calls)
      if (call.destination == destination && call.packets)
        packets.insert(packets.end(), call.packets->begin(), call.packets->end());
    return packets;
  }

  std::vector<Call> calls;

private:
  const Clock& clock_;
};

// Block chords, one per step: the planner plays them unhumanised (onsets 8 ms apart, velocity 89, held for 95% of
// the bar), so every time is known.
ProgressionPlaybackSnapshot blockChords(const std::vector<std::vector<int>>& voicings, double bpm) {
  ProgressionPlaybackSnapshot snapshot;
  for (const std::vector<int>& voicing : voicings) {
    ProgressionStep step;
    step.name = "C";
    step.voicingMIDIs = voicing;
    snapshot.steps.push_back(step);
  }
  snapshot.style = PianoPlayStyle::block;
  snapshot.bpm = bpm;
  return snapshot;
}

// Bars of 240/110 s: C major, then F major, whose times fall between the ticks.
const ProgressionPlaybackSnapshot cThenF = blockChords({{60, 64, 67}, {65, 69, 72}}, 110);
// Bars of 2 s: C major, then D minor.
const ProgressionPlaybackSnapshot cThenDm = blockChords({{60, 64, 67}, {62, 65, 69}}, 120);

constexpr std::uint8_t noteOn = 0x90;
constexpr std::uint8_t noteOff = 0x80;
constexpr std::uint8_t blockVelocity = 89;

MIDIPacket at(std::uint64_t sinceOrigin, Bytes bytes) { return {origin + sinceOrigin, std::move(bytes)}; }

// A transport on a virtual clock, sending to a recording platform.
struct Rig {
  VirtualClock clock{clockStart};
  ManualExecutor queue{clock};
  ManualExecutor notifications{clock};
  RecordingMIDIPlatform platform{notifications, clock};
  std::shared_ptr<ProgressionMIDITransport> transport = ProgressionMIDITransport::make(queue, clock);
  std::vector<ProgressionPosition> positions;

  void start(const ProgressionPlaybackSnapshot& snapshot, MIDIEndpointRef destination = 1) {
    finish(transport->start(snapshot, {platform, destination},
                            [this](const ProgressionPosition& position) { positions.push_back(position); }));
  }
  void stop() { finish(transport->stop()); }
  // The queue runs what is due now, the call's task among it.
  void finish(std::future<void> done) {
    clock.advance(0);
    ASSERT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  }
  // To `seconds` of playback time of a run started at the clock's start.
  void advanceTo(double seconds) {
    clock.advance(HostClock::seconds(origin + HostClock::durationTicks(seconds) - clock.nowHostTime()));
  }
  // The host time at which a packet with this time stamp was sent.
  std::optional<std::uint64_t> sendingTimeOf(std::uint64_t timeStamp) const {
    for (const auto& call : platform.calls)
      if (call.packets && std::ranges::count(*call.packets, timeStamp, &MIDIPacket::timeStamp) > 0)
        return call.hostTime;
    return std::nullopt;
  }
  // The packets sent to destination 1 with this time stamp.
  MIDIPacketList sentAt(std::uint64_t timeStamp) const {
    MIDIPacketList packets = platform.sent(1);
    std::erase_if(packets, [timeStamp](const MIDIPacket& packet) { return packet.timeStamp != timeStamp; });
    return packets;
  }
};

TEST(ProgressionMIDITransport, StampsEachPacketWithTheOriginPlusTheEventTimeInNanoseconds) {
  Rig rig;
  rig.start(cThenF);
  rig.advanceTo(2.25);
  EXPECT_EQ(rig.platform.sent(1), (MIDIPacketList{
                                      at(0, {noteOn, 60, blockVelocity}),
                                      at(8'000'000, {noteOn, 64, blockVelocity}),
                                      at(16'000'000, {noteOn, 67, blockVelocity}),
                                      at(2'072'727'273, {noteOff, 60, 0}),
                                      at(2'080'727'273, {noteOff, 64, 0}),
                                      at(2'088'727'273, {noteOff, 67, 0}),
                                      at(2'181'818'182, {noteOn, 65, blockVelocity}),
                                      at(2'189'818'182, {noteOn, 69, blockVelocity}),
                                      at(2'197'818'182, {noteOn, 72, blockVelocity}),
                                  }));
}

TEST(ProgressionMIDITransport, SendsEventsTwoHundredMillisecondsAhead) {
  Rig rig;
  rig.start(cThenF);
  // The first tick, at once, sends everything before 150 ms of playback time.
  EXPECT_EQ(rig.platform.calls.size(), 1U);
  EXPECT_EQ(rig.platform.calls[0].hostTime, origin - 50'000'000);
  // A at 2.1898 s goes with the tick at 1.99 s, not with the one at 1.98 s.
  const std::uint64_t a = origin + 2'189'818'182;
  rig.advanceTo(1.985);
  EXPECT_EQ(rig.sendingTimeOf(a), std::nullopt);
  rig.advanceTo(1.995);
  EXPECT_EQ(rig.sendingTimeOf(a), origin + 1'990'000'000);
}

TEST(ProgressionMIDITransport, PlansBarsHalfASecondAheadAndTakesUpdatesFromTheNextBarPlanned) {
  // The second bar, at 2.1818 s, is planned by the tick at 1.68 s; an update before it changes that bar.
  const ProgressionPlaybackSnapshot cThenG = blockChords({{60, 64, 67}, {67, 71, 74}}, 110);
  const struct {
    double updateAt;
    int secondBarsLowestNote;
  } cases[] = {{1.675, 67}, {1.685, 65}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.updateAt);
    Rig rig;
    rig.start(cThenF);
    rig.advanceTo(c.updateAt);
    rig.transport->update(cThenG);
    rig.advanceTo(2.1);
    EXPECT_EQ(rig.sentAt(origin + 2'181'818'182),
              (MIDIPacketList{
                  at(2'181'818'182, {noteOn, static_cast<std::uint8_t>(c.secondBarsLowestNote), blockVelocity})}));
  }
}

TEST(ProgressionMIDITransport, ReportsThePositionOnlyWhenItChanges) {
  Rig rig;
  rig.start(cThenF);
  rig.advanceTo(2.25);
  EXPECT_EQ(rig.positions, (std::vector<ProgressionPosition>{
                               {0, {}, {}},
                               {0, {60}, {}},
                               {0, {60, 64}, {}},
                               {0, {60, 64, 67}, {}},
                               {0, {64, 67}, {}},
                               {0, {}, {}},
                               {1, {65, 69}, {}},
                               {1, {65, 69, 72}, {}},
                           }));
}

// At 1.815 s the last tick (1.81 s) has taken everything before 2.01 s: the C major chord's note-offs (1.9, 1.908,
// 1.916 s, still to come) and the D minor chord's note-ons of 62 and 65 (2.0, 2.008 s), but not that of 69.
TEST(ProgressionMIDITransport, StopFlushesThenReleasesEveryKeyThatMayBeDownLowestFirst) {
  Rig rig;
  rig.start(cThenDm);
  rig.advanceTo(1.815);
  const std::size_t sent = rig.platform.calls.size();
  rig.stop();

  const std::uint64_t now = origin + 1'815'000'000;
  const MIDIPacketList releases{{0, {noteOff, 60, 0, noteOff, 62, 0, noteOff, 64, 0, noteOff, 65, 0, noteOff, 67, 0}}};
  EXPECT_EQ(std::vector(rig.platform.calls.begin() + static_cast<std::ptrdiff_t>(sent), rig.platform.calls.end()),
            (std::vector<RecordingMIDIPlatform::Call>{{now, 1, std::nullopt}, {now, 1, releases}}));

  const std::size_t positions = rig.positions.size();
  rig.clock.advance(3);
  EXPECT_EQ(rig.platform.calls.size(), sent + 2);
  EXPECT_EQ(rig.positions.size(), positions);
  EXPECT_EQ(rig.clock.pendingCount(), 0U);
}

TEST(ProgressionMIDITransport, ReleasesManyKeysInPacketsOf240Bytes) {
  std::vector<int> cluster;
  for (int key = 20; key < 120; ++key) cluster.push_back(key);
  Rig rig;
  rig.start(blockChords({cluster}, 120));
  rig.advanceTo(1);
  rig.stop();

  Bytes first;
  Bytes second;
  for (int key = 20; key < 120; ++key)
    (key < 100 ? first : second)
        .insert((key < 100 ? first : second).end(), {noteOff, static_cast<std::uint8_t>(key), 0});
  EXPECT_EQ(rig.platform.calls.back().packets, (MIDIPacketList{{0, first}, {0, second}}));
}

TEST(ProgressionMIDITransport, UpdateWithoutARunDoesNothing) {
  Rig rig;
  rig.transport->update(cThenF);
  rig.clock.advance(1);
  EXPECT_TRUE(rig.platform.calls.empty());
  EXPECT_EQ(rig.clock.pendingCount(), 0U);

  rig.start(cThenF);
  rig.stop();
  const std::size_t calls = rig.platform.calls.size();
  rig.transport->update(cThenDm);
  rig.clock.advance(1);
  EXPECT_EQ(rig.platform.calls.size(), calls);
  EXPECT_EQ(rig.clock.pendingCount(), 0U);
}

TEST(ProgressionMIDITransport, ANewStartHaltsThePreviousRun) {
  Rig rig;
  rig.start(cThenF, 1);
  rig.advanceTo(1);
  const std::size_t before = rig.platform.calls.size();
  const std::size_t positions = rig.positions.size();
  rig.start(blockChords({{62, 65, 69}}, 120), 2);

  const std::uint64_t now = origin + 1'000'000'000;
  const std::uint64_t newOrigin = now + 50'000'000;
  const MIDIPacketList releases{{0, {noteOff, 60, 0, noteOff, 64, 0, noteOff, 67, 0}}};
  ASSERT_EQ(rig.platform.calls.size(), before + 3);
  EXPECT_EQ(rig.platform.calls[before], (RecordingMIDIPlatform::Call{now, 1, std::nullopt}));
  EXPECT_EQ(rig.platform.calls[before + 1], (RecordingMIDIPlatform::Call{now, 1, releases}));
  EXPECT_EQ(rig.platform.calls[before + 2].destination, 2U);
  EXPECT_EQ(rig.platform.calls[before + 2].packets->front(), (MIDIPacket{newOrigin, {noteOn, 62, blockVelocity}}));
  // The new run reports from scratch.
  EXPECT_EQ(rig.positions.at(positions), (ProgressionPosition{0, {}, {}}));

  rig.clock.advance(1);
  for (std::size_t k = before + 2; k < rig.platform.calls.size(); ++k) EXPECT_EQ(rig.platform.calls[k].destination, 2U);
  EXPECT_EQ(rig.clock.pendingCount(), 1U);
}

// On a device: whenever playback stops, every key that went down has come up again.
TEST(ProgressionMIDITransport, StoppingLeavesNoKeyDownOnTheInstrument) {
  for (double stopAt : {0.005, 0.5, 1.815, 1.95, 2.005, 2.3}) {
    SCOPED_TRACE(stopAt);
    VirtualClock clock{clockStart};
    ManualExecutor queue{clock};
    ManualExecutor midiThread{clock};
    ManualExecutor main{clock};
    const auto platform = std::make_shared<SimulatedMIDIPlatform>(clock, midiThread, main);
    VirtualMIDIDevice& piano = platform->plug(VirtualMIDIDevice::keyboard("Piano"));
    const auto transport = ProgressionMIDITransport::make(queue, clock);
    transport->start(cThenDm, {*platform, piano.destination()->ref}, {});
    clock.advance(HostClock::seconds(origin + HostClock::durationTicks(stopAt)) - clockStart);
    transport->stop();
    clock.advance(3);

    std::set<int> down;
    for (const VirtualMIDIDevice::Delivery& delivery : piano.received()) {
      if (delivery.message.bytes[0] == noteOn)
        down.insert(delivery.message.bytes[1]);
      else
        down.erase(delivery.message.bytes[1]);
    }
    EXPECT_FALSE(piano.received().empty());
    EXPECT_EQ(down, std::set<int>{});
  }
}

// A command that plays a set number of bars: the later bars are silent, the positions go on.
TEST(ProgressionMIDITransport, ARunOfASetLengthSendsOnlyItsBars) {
  Rig rig;
  rig.finish(rig.transport->start(
      cThenDm, {rig.platform, 1}, [&](const ProgressionPosition& position) { rig.positions.push_back(position); }, 1));
  rig.advanceTo(5);
  std::set<int> started;
  for (const MIDIPacket& packet : rig.platform.sent(1)) {
    EXPECT_LT(packet.timeStamp, origin + HostClock::durationTicks(2)) << packet.timeStamp;
    for (std::size_t at = 0; at + 2 < packet.bytes.size(); at += 3)
      if (packet.bytes[at] == noteOn) started.insert(packet.bytes[at + 1]);
  }
  EXPECT_EQ(started, (std::set<int>{60, 64, 67}));
  EXPECT_EQ(rig.positions.back().barIndex, 0);
  EXPECT_TRUE(std::ranges::any_of(rig.positions, [](const auto& position) { return position.barIndex == 1; }));
}

// The program's own queue: start and stop answer from its thread.
TEST(ProgressionMIDITransport, StartsAndStopsOnASerialQueue) {
  HostClock clock;
  SerialQueue queue(QueueLabel::progressionMIDI);
  RecordingMIDIPlatform platform(queue, clock);
  const auto transport = ProgressionMIDITransport::make(queue, clock);
  transport->start(cThenDm, {platform, 1}, {}).get();
  transport->stop().get();

  ASSERT_GE(platform.calls.size(), 3U);
  EXPECT_EQ(platform.calls.front().packets->front().bytes, (Bytes{noteOn, 60, blockVelocity}));
  EXPECT_FALSE(platform.calls.end()[-2].packets);
  EXPECT_EQ(platform.calls.back().packets->front().timeStamp, 0U);
}

} // namespace

} // namespace zemtrio
