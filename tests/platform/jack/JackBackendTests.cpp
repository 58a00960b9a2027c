#include "platform/host/OpenBackend.h"
#include "platform/jack/JackBackend.h"
#include "platform/jack/JackClock.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/SerialQueue.h"

#include "JackProbeClient.h"
#include "JackTestServer.h"
#include "UniqueClientName.h"
#include "platform/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zemtrio {

namespace {

constexpr double nanosecondsPerFrame = 1e9 / JackTestServer::sampleRate;
// Frames are "the right frame" when their host times lie within half a frame, plus JACK's microsecond rounding.
constexpr double sameFrame = nanosecondsPerFrame / 2 + 1000;
// Long enough for a request to reach the server's next cycles even on a busy machine.
constexpr std::uint64_t lead = 500'000'000;

std::uint64_t now() { return HostClock().nowHostTime(); }

std::shared_ptr<const PCMBuffer> constant(const AudioFormat& format, std::size_t frames, float value) {
  auto buffer = std::make_shared<PCMBuffer>(format, frames);
  buffer->setFrameLength(frames);
  for (std::size_t c = 0; c < format.channelCount; ++c) std::fill_n(buffer->channel(c).data(), frames, value);
  return buffer;
}

// What callbacks on the backend's threads record. Tests hand it to them as a shared pointer, so that a
// callback still running after the test body finds it alive.
template <typename T> class Recorded {
public:
  template <typename Change> void change(Change change) {
    std::lock_guard lock(mutex_);
    change(value_);
  }
  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

private:
  mutable std::mutex mutex_;
  T value_{};
};

std::optional<MIDIEndpoint> endpointOf(const std::vector<MIDIEndpoint>& endpoints, const std::string& owner) {
  for (const MIDIEndpoint& endpoint : endpoints)
    if (endpoint.ownerName == owner) return endpoint;
  return std::nullopt;
}

// Takes over a list of port names that JACK allocated.
std::vector<std::string> names(const char** list) {
  std::vector<std::string> result;
  if (list == nullptr) return result;
  for (const char** name = list; *name != nullptr; ++name) result.emplace_back(*name);
  jack_free(static_cast<void*>(list));
  return result;
}

// The server's physical playback ports (named after the device on PipeWire, "system:" on jackd).
std::vector<std::string> physicalPlaybackPorts(jack_client_t* client) {
  return names(jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput));
}

std::optional<CaptureSource> sourceNamed(const std::vector<CaptureSource>& sources, const std::string& name) {
  for (const CaptureSource& source : sources)
    if (source.name == name) return source;
  return std::nullopt;
}

// The route notifications the graph raised, counted on the events executor.
struct Notifications {
  std::atomic<int> routeChanges{0};
  std::atomic<int> connectionsChanged{0};
};

std::shared_ptr<Notifications> countNotifications(AudioGraph& graph) {
  auto counted = std::make_shared<Notifications>();
  graph.setNotificationHandler([counted](AudioNotification notification) {
    if (notification == AudioNotification::routeChange) ++counted->routeChanges;
    if (notification == AudioNotification::connectionsChanged) ++counted->connectionsChanged;
  });
  return counted;
}

// On a busy machine a young server now and then answers a client too late; the backend is given a few tries.
std::shared_ptr<JackBackend> openWithRetries(Executor& events, const std::string& serverName) {
  std::shared_ptr<JackBackend> backend;
  waitUntil([&] { return (backend = JackBackend::open(events, {.serverName = serverName})) != nullptr; });
  return backend;
}

struct JackBackendTest : testing::Test {
  JackTestServer server;
  SerialQueue events{"app.zemtrio.test-events"};
  std::shared_ptr<JackBackend> backend = openWithRetries(events, server.name());

  void SetUp() override { ASSERT_TRUE(backend) << "could not join " << server.name(); }

  std::string ours(const std::string& port) const { return backend->jackClientName() + ":" + port; }

  // The synth's destination once a first message has reached it: the first send connects our output port to
  // it, a round trip to the server that can take longer than any lead on a busy machine. The synth then
  // listens afresh.
  MIDIEndpointRef warmedUp(JackProbeClient& synth) {
    const std::optional<MIDIEndpoint> destination = endpointOf(midi().destinations(), synth.name());
    EXPECT_TRUE(destination);
    synth.listenMIDI();
    midi().send(destination->ref, {{0, {0xB0, 123, 0}}});
    EXPECT_TRUE(waitUntil([&] { return synth.receivedMIDI().has_value(); }));
    synth.listenMIDI();
    return destination->ref;
  }
  AudioGraph& graph() const { return backend->audio(); }
  MIDIPlatform& midi() const { return backend->midi(); }
};

} // namespace

// JACK reads its clock only once a client is open.
TEST_F(JackBackendTest, JacksClockIsMovedOntoTheHostClock) {
  JackClock clock;
  clock.measure();
  const std::uint64_t before = now();
  const jack_time_t jack = jack_get_time();
  const std::uint64_t after = now();
  // JACK's reading is truncated to the microsecond.
  EXPECT_GE(clock.hostTime(jack) + 1500, before);
  EXPECT_LE(clock.hostTime(jack), after + 1500);
  EXPECT_NEAR(static_cast<double>(clock.microseconds(clock.hostTime(jack))), static_cast<double>(jack), 1);
}

// The outputs play on the first physical playback ports, which the route names as the devices we play on; the
// inputs are joined to no capture port by themselves (the server's own are a microphone as often as not).
TEST_F(JackBackendTest, OpensAsZemtrioPlayingOnThePhysicalPorts) {
  EXPECT_EQ(backend->jackClientName(), JackBackend::clientName);
  EXPECT_FALSE(backend->isSimulated());
  EXPECT_TRUE(graph().isRunning());
  EXPECT_EQ(graph().outputFormat(), (AudioFormat{48000, 2}));
  const std::vector<std::string> speakers{"system:playback_1", "system:playback_2"};
  const AudioRoute physical{speakers, {}, speakers};
  EXPECT_TRUE(waitUntil([&] { return graph().route() == physical; })) << graph().route().description();
  EXPECT_TRUE(waitUntil(
      [&] { return !openBackend(events, {.server = AudioServer::jack, .serverName = server.name()})->isSimulated(); }));
}

// For users who route the ports themselves: nothing is joined, and what they join is the route. The fixture's
// client leaves first: PipeWire lets two clients share the name "Zemtrio".
TEST_F(JackBackendTest, WithoutConnectingPortsTheRouteIsWhatTheUserJoins) {
  backend.reset();
  const std::shared_ptr<JackBackend> unconnected =
      JackBackend::open(events, {.serverName = server.name(), .connectPorts = false});
  ASSERT_TRUE(unconnected);
  EXPECT_EQ(unconnected->audio().route(), AudioRoute{});
  JackProbeClient listener(server.name(), "listener");
  ASSERT_TRUE(listener.connect(unconnected->jackClientName() + ":out_1", listener.port("audio_in")));
  EXPECT_TRUE(waitUntil([&] {
    return unconnected->audio().route().outputs == std::vector<std::string>{listener.port("audio_in")};
  })) << unconnected->audio().route().description();
  EXPECT_TRUE(unconnected->audio().route().playbackDevices.empty());

  // The keyboard's audio is not joined, but the user's join of it is the keyboard's audio all the same.
  JackProbeClient keyboard(server.name(), uniqueKeyboardName(), MIDIPortLook::keyboard);
  unconnected->setKeyboardAudio({}, KeyboardIdentity{keyboard.name(), {}, std::nullopt});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(unconnected->audio().route().inputs.empty());
  ASSERT_TRUE(keyboard.connect(keyboard.port("audio_out"), unconnected->jackClientName() + ":in_2"));
  EXPECT_TRUE(waitUntil([&] { return unconnected->audio().route().keyboardAudio == keyboard.name(); }))
      << unconnected->audio().route().keyboardAudio;
  EXPECT_EQ(unconnected->audio().route().inputs, std::vector<std::string>{keyboard.port("audio_out")});
}

TEST_F(JackBackendTest, ABufferScheduledAtAHostTimeStartsAtItsFrame) {
  JackProbeClient listener(server.name(), "listener");
  ASSERT_TRUE(listener.connect(ours("out_1"), listener.port("audio_in")));
  PlayerNode& player = graph().attachPlayer({48000, 1}, graph().mainMixer());
  player.play();
  listener.listen();
  const std::uint64_t at = now() + lead;
  player.scheduleBuffer(constant({48000, 1}, 64, 0.5F), {.atHostTime = at});
  ASSERT_TRUE(waitUntil([&] { return listener.heard().has_value(); }));
  EXPECT_NEAR(static_cast<double>(listener.heard()->hostTime), static_cast<double>(at), sameFrame);
}

TEST_F(JackBackendTest, PlayerTimeReadBackMatchesTheFramesHeard) {
  JackProbeClient listener(server.name(), "listener");
  ASSERT_TRUE(listener.connect(ours("out_2"), listener.port("audio_in")));
  PlayerNode& player = graph().attachPlayer({48000, 2}, graph().mainMixer());
  player.scheduleBuffer(constant({48000, 2}, 48000, 0.5F));
  listener.listen();
  const std::uint64_t at = now() + lead;
  player.play(at);
  ASSERT_TRUE(waitUntil([&] { return listener.heard().has_value(); }));
  const JackProbeClient::Mark heard = *listener.heard();
  EXPECT_NEAR(static_cast<double>(heard.hostTime), static_cast<double>(at), sameFrame);
  const std::optional<AudioTime> rendered = player.lastRenderTime();
  ASSERT_TRUE(rendered);
  const std::optional<AudioTime> playerTime = player.playerTime(*rendered);
  ASSERT_TRUE(playerTime);
  EXPECT_EQ(rendered->sampleTime - playerTime->sampleTime, heard.frame);
}

TEST_F(JackBackendTest, TheInputTapReceivesWhatAClientPlaysWithItsHostTime) {
  JackProbeClient player(server.name(), "player");
  ASSERT_TRUE(player.connect(player.port("audio_out"), ours("in_1")));
  struct Heard {
    std::size_t index;
    std::uint64_t bufferHostTime;
  };
  auto heard = std::make_shared<Recorded<std::optional<Heard>>>();
  // Buffers of one period start where the cycles start, so the click's buffer is the click's cycle.
  graph().installInputTap(JackTestServer::periodFrames, [heard](PCMBuffer buffer, std::uint64_t hostTime) {
    const auto samples = buffer.channel(0);
    const auto loud = std::find_if(samples.begin(), samples.end(), [](float sample) { return sample > 0.5F; });
    if (loud != samples.end())
      heard->change([&](auto& value) { value = Heard{static_cast<std::size_t>(loud - samples.begin()), hostTime}; });
  });
  player.click(now() + lead);
  ASSERT_TRUE(waitUntil([&] { return heard->get().has_value(); }));
  const JackProbeClient::Mark clicked = *player.clicked();
  EXPECT_EQ(heard->get()->index, clicked.offset);
  // The two clients measured JACK's clock each on their own: a few microseconds apart.
  EXPECT_NEAR(static_cast<double>(heard->get()->bufferHostTime), static_cast<double>(clicked.cycleHostTime), 3000);
}

TEST_F(JackBackendTest, AKeyboardsNoteOnArrivesWithTheHostTimeOfItsFrame) {
  JackProbeClient keyboard(server.name(), uniqueKeyboardName(), MIDIPortLook::keyboard);
  const std::optional<MIDIEndpoint> source = endpointOf(midi().sources(), keyboard.name());
  ASSERT_TRUE(source);
  EXPECT_EQ(source->name, keyboard.name() + " MIDI 1");
  auto received = std::make_shared<Recorded<std::vector<MIDIEventList>>>();
  midi().setReceiveHandler(
      [received](const MIDIEventList& list) { received->change([&](auto& lists) { lists.push_back(list); }); });
  midi().connectSource(source->ref);
  ASSERT_TRUE(waitUntil(
      [&] { return jack_port_connected(jack_port_by_name(keyboard.client(), keyboard.midiOutPort().c_str())) > 0; }));
  keyboard.sendMIDI({0x90, 60, 100}, now() + lead);
  ASSERT_TRUE(waitUntil([&] { return !received->get().empty(); }));
  const MIDIEventList first = received->get()[0];
  ASSERT_EQ(first.packets.size(), 1U);
  EXPECT_EQ(first.packets[0].words, (std::vector<std::uint32_t>{0x20903C64}));
  EXPECT_NEAR(static_cast<double>(first.packets[0].timeStamp), static_cast<double>(keyboard.sentMIDI()->hostTime),
              2000);
}

TEST_F(JackBackendTest, TimeStampedNotesArriveAtTheFrameOfTheirTimeStamp) {
  JackProbeClient synth(server.name(), "Synth");
  const MIDIEndpointRef destination = warmedUp(synth);
  const std::uint64_t at = now() + lead;
  EXPECT_TRUE(midi().send(destination, {{at, {0x90, 64, 90}}}));
  ASSERT_TRUE(waitUntil([&] { return synth.receivedMIDI().has_value(); }));
  EXPECT_EQ(synth.receivedBytes(), (std::array<std::uint8_t, 3>{0x90, 64, 90}));
  EXPECT_NEAR(static_cast<double>(synth.receivedMIDI()->hostTime), static_cast<double>(at), sameFrame);
}

TEST_F(JackBackendTest, AFlushDropsNotesNotYetDelivered) {
  JackProbeClient synth(server.name(), "Synth");
  const MIDIEndpointRef destination = warmedUp(synth);
  midi().send(destination, {{now() + lead, {0x90, 64, 90}}});
  midi().flush(destination);
  midi().send(destination, {{now() + lead, {0x80, 64, 0}}});
  ASSERT_TRUE(waitUntil([&] { return synth.receivedMIDI().has_value(); }));
  EXPECT_EQ(synth.receivedBytes(), (std::array<std::uint8_t, 3>{0x80, 64, 0}));
}

// A note-off scheduled for one synth still reaches it, at its time, when the next note goes to another synth;
// and sending to the first again reaches it too.
TEST_F(JackBackendTest, WhatWasSentToADestinationReachesItWhileOthersAreSentTo) {
  JackProbeClient piano(server.name(), "Piano");
  JackProbeClient organ(server.name(), "Organ");
  const MIDIEndpointRef toPiano = warmedUp(piano);
  const std::optional<MIDIEndpoint> toOrgan = endpointOf(midi().destinations(), "Organ");
  ASSERT_TRUE(toOrgan);
  organ.listenMIDI();
  const std::uint64_t at = now() + lead;
  EXPECT_TRUE(midi().send(toPiano, {{at, {0x80, 60, 0}}}));
  EXPECT_TRUE(midi().send(toOrgan->ref, {{0, {0x90, 67, 80}}}));
  // The organ's connection is new: the server makes it in its own time, slower when the machine is busy.
  ASSERT_TRUE(waitUntil([&] { return piano.receivedMIDI() && organ.receivedMIDI(); }));
  EXPECT_EQ(piano.receivedBytes(), (std::array<std::uint8_t, 3>{0x80, 60, 0}));
  // Held until its time (the frame-exact timing has a test of its own).
  EXPECT_NEAR(static_cast<double>(piano.receivedMIDI()->hostTime), static_cast<double>(at),
              JackTestServer::periodFrames * nanosecondsPerFrame);
  EXPECT_EQ(organ.receivedBytes(), (std::array<std::uint8_t, 3>{0x90, 67, 80}));

  piano.listenMIDI();
  EXPECT_TRUE(midi().send(toPiano, {{0, {0x90, 72, 90}}}));
  ASSERT_TRUE(waitUntil([&] { return piano.receivedMIDI().has_value(); }, 5));
  EXPECT_EQ(piano.receivedBytes(), (std::array<std::uint8_t, 3>{0x90, 72, 90}));
}

// Sending to a destination not sent to before needs a new connection, which the server makes in its own time:
// the caller does not wait for it, even while the server does not answer at all.
TEST_F(JackBackendTest, SendingNeverWaitsForTheServer) {
  JackProbeClient synth(server.name(), "Synth");
  const std::optional<MIDIEndpoint> destination = endpointOf(midi().destinations(), "Synth");
  ASSERT_TRUE(destination);
  synth.listenMIDI();
  std::atomic<bool> sent{false};
  server.pause();
  std::thread sender([&] {
    midi().send(destination->ref, {{0, {0x90, 60, 100}}});
    sent = true;
  });
  const bool sentWhilePaused = waitUntil([&] { return sent.load(); }, 3);
  server.resume();
  sender.join();
  EXPECT_TRUE(sentWhilePaused);
  EXPECT_TRUE(waitUntil([&] { return synth.receivedMIDI().has_value(); }));
  EXPECT_EQ(synth.receivedBytes(), (std::array<std::uint8_t, 3>{0x90, 60, 100}));
}

// The MIDI thread polls each millisecond and calls into JACK while it connects an output port: closing a
// backend waits for it rather than closing the client under it. Backends are closed at varied moments of a
// connection, a few times over.
TEST_F(JackBackendTest, ClosingWhileTheMIDIThreadCallsIntoJackIsSafe) {
  JackProbeClient synth(server.name(), "Synth");
  for (int round = 0; round < 12; ++round) {
    std::shared_ptr<JackBackend> closing = openWithRetries(events, server.name());
    ASSERT_TRUE(closing);
    const std::optional<MIDIEndpoint> destination = endpointOf(closing->midi().destinations(), "Synth");
    ASSERT_TRUE(destination);
    EXPECT_TRUE(closing->midi().send(destination->ref, {{0, {0x90, 60, 100}}}));
    std::this_thread::sleep_for(std::chrono::microseconds(250 * round));
    closing.reset();
  }
}

TEST_F(JackBackendTest, AMIDIPortComingAndGoingNotifiesAndChangesTheEndpoints) {
  auto notifications = std::make_shared<std::atomic<int>>(0);
  midi().setNotificationHandler([notifications] { ++*notifications; });
  auto gadget = std::make_unique<JackProbeClient>(server.name(), "Gadget");
  // The scan follows the notification, as the device service's does.
  ASSERT_TRUE(waitUntil([&] { return *notifications > 0 && endpointOf(midi().sources(), "Gadget"); }));
  const std::optional<MIDIEndpoint> source = endpointOf(midi().sources(), "Gadget");
  EXPECT_TRUE(endpointOf(midi().destinations(), "Gadget"));
  EXPECT_EQ(source->ownerUniqueID, endpointOf(midi().destinations(), "Gadget")->ownerUniqueID);

  const int before = *notifications;
  gadget.reset();
  ASSERT_TRUE(waitUntil([&] { return *notifications > before && !endpointOf(midi().sources(), "Gadget"); }));
  EXPECT_FALSE(endpointOf(midi().destinations(), "Gadget"));

  JackProbeClient again(server.name(), "Gadget");
  ASSERT_TRUE(waitUntil([&] { return endpointOf(midi().sources(), "Gadget").has_value(); }));
  const std::optional<MIDIEndpoint> back = endpointOf(midi().sources(), "Gadget");
  EXPECT_NE(back->ref, source->ref);
  EXPECT_EQ(back->uniqueID, source->uniqueID);
}

// A device's MIDI ports (physical, as a bridge's are) are hardware, another program's are not.
TEST_F(JackBackendTest, AKeyboardsEndpointsAreHardwareAndAProgramsAreNot) {
  JackProbeClient keyboard(server.name(), uniqueKeyboardName(), MIDIPortLook::keyboard);
  JackProbeClient monitor(server.name(), uniqueClientName("midi-monitor"));
  ASSERT_TRUE(waitUntil([&] {
    return endpointOf(midi().sources(), keyboard.name()) && endpointOf(midi().destinations(), keyboard.name()) &&
           endpointOf(midi().destinations(), monitor.name());
  }));
  for (const auto& endpoints : {midi().sources(), midi().destinations()}) {
    const std::optional<MIDIEndpoint> device = endpointOf(endpoints, keyboard.name());
    EXPECT_TRUE(device->isHardware);
    EXPECT_EQ(device->name, keyboard.name() + " MIDI 1");
    EXPECT_FALSE(endpointOf(endpoints, monitor.name())->isHardware);
  }
  EXPECT_EQ(endpointOf(midi().sources(), keyboard.name())->portName, keyboard.midiOutPort());
}

// A recorder another program joins to our output is no route change (a take goes on); our outputs losing the
// physical playback ports they play on is one.
TEST_F(JackBackendTest, ARecorderJoiningOurOutputIsNoRouteChangeButLosingTheSpeakersIs) {
  JackProbeClient recorder(server.name(), uniqueClientName("recorder"));
  const std::vector<std::string> speakers = physicalPlaybackPorts(recorder.client());
  ASSERT_GE(speakers.size(), 2U);
  ASSERT_TRUE(waitUntil([&] { return graph().route().playbackDevices.size() == 2; })) << graph().route().description();
  EXPECT_EQ(graph().route().playbackDevices, (std::vector<std::string>{speakers[0], speakers[1]}));
  const std::shared_ptr<Notifications> notified = countNotifications(graph());

  ASSERT_TRUE(recorder.connect(ours("out_1"), recorder.port("audio_in")));
  const std::string joined = speakers[0] + ", " + recorder.port("audio_in") + ", " + speakers[1];
  EXPECT_TRUE(waitUntil([&] { return notified->connectionsChanged > 0 && graph().route().description() == joined; }))
      << graph().route().description();
  recorder.disconnect(ours("out_1"), recorder.port("audio_in"));
  EXPECT_TRUE(waitUntil([&] { return graph().route().description() == speakers[0] + ", " + speakers[1]; }));
  EXPECT_TRUE(waitUntil([&] { return notified->connectionsChanged >= 2; }));
  EXPECT_EQ(notified->routeChanges, 0);

  ASSERT_TRUE(recorder.disconnect(ours("out_1"), speakers[0]));
  EXPECT_TRUE(waitUntil([&] { return notified->routeChanges == 1; })) << graph().route().description();
  EXPECT_EQ(graph().route().playbackDevices, std::vector<std::string>{speakers[1]});
}

// What our inputs can record: every other client's audio outputs, grouped by client; on jackd the server's own
// capture ports ("system") first, through PipeWire a sink's monitor as "Monitor of" the sink.
TEST_F(JackBackendTest, CaptureSourcesAreOtherClientsOutputsByClient) {
  JackProbeClient player(server.name(), uniqueClientName("player"));
  std::optional<CaptureSource> found;
  ASSERT_TRUE(waitUntil([&] { return (found = sourceNamed(backend->captureSources(), player.name())).has_value(); }));
  EXPECT_EQ(*found, (CaptureSource{player.name(), {player.port("audio_out")}, std::nullopt}));
  const std::vector<CaptureSource> sources = backend->captureSources();
  EXPECT_FALSE(sourceNamed(sources, backend->jackClientName()));
  if (!JackTestServer::isPipeWire()) {
    ASSERT_FALSE(sources.empty());
    EXPECT_EQ(sources.front(), (CaptureSource{"system", {"system:capture_1", "system:capture_2"}, std::nullopt}));
    return;
  }
  // A sink's monitor (the loop-back sink of the test server) is what is played into it, offered apart.
  const std::string sink = "USB Keyboard Audio";
  EXPECT_EQ(sourceNamed(sources, "Monitor of " + sink),
            (CaptureSource{"Monitor of " + sink, {sink + ":monitor_FL", sink + ":monitor_FR"}, std::nullopt, true}));
  EXPECT_FALSE(sourceNamed(sources, sink));
}

// Our inputs are joined to the keyboard's own audio alone, and only once it is there; with only the server's
// capture ports and other programs, to nothing. Losing the keyboard's audio is a route change.
TEST_F(JackBackendTest, TheKeyboardsAudioAloneIsJoinedToOurInputs) {
  const std::string name = uniqueKeyboardName();
  JackProbeClient program(server.name(), uniqueClientName("player"));
  backend->setKeyboardAudio({}, KeyboardIdentity{name, {}, std::nullopt});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(graph().route().inputs.empty()) << graph().route().inputs.front();
  EXPECT_EQ(graph().route().keyboardAudio, "");

  JackProbeClient keyboard(server.name(), name, MIDIPortLook::keyboard);
  const std::vector<std::string> sound{keyboard.port("audio_out")};
  EXPECT_TRUE(waitUntil([&] { return graph().route().keyboardAudio == name; })) << graph().route().keyboardAudio;
  EXPECT_EQ(graph().route().inputs, sound);
  for (const char* input : {"in_1", "in_2"}) {
    jack_port_t* port = jack_port_by_name(keyboard.client(), ours(input).c_str());
    EXPECT_EQ(names(jack_port_get_all_connections(keyboard.client(), port)), sound) << input;
  }

  const std::shared_ptr<Notifications> notified = countNotifications(graph());
  backend->setKeyboardAudio({KeyboardAudioChoice::Mode::source, program.name()}, std::nullopt);
  EXPECT_TRUE(waitUntil([&] { return graph().route().inputs == std::vector<std::string>{program.port("audio_out")}; }))
      << graph().route().description();
  EXPECT_EQ(graph().route().keyboardAudio, program.name());
  EXPECT_TRUE(waitUntil([&] { return notified->routeChanges >= 1; })) << "the keyboard's audio was lost";

  backend->setKeyboardAudio({KeyboardAudioChoice::Mode::none, {}}, std::nullopt);
  EXPECT_TRUE(waitUntil([&] { return graph().route().inputs.empty(); })) << graph().route().inputs.front();
  EXPECT_EQ(graph().route().keyboardAudio, "");
}

TEST_F(JackBackendTest, AServerShutdownIsAnInterruption) {
  auto interrupted = std::make_shared<std::atomic<bool>>(false);
  graph().setNotificationHandler([interrupted](AudioNotification notification) {
    if (notification == AudioNotification::interruptionBegan) *interrupted = true;
  });
  server.stop();
  ASSERT_TRUE(waitUntil([&] { return interrupted->load(); }));
  EXPECT_FALSE(graph().isRunning());
  EXPECT_TRUE(midi().sources().empty());
}

} // namespace zemtrio
