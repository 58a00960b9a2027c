// The native PipeWire backend on a private headless PipeWire, driven by native test clients (no JACK library in
// this process): our node and its links, MIDI in and out at the frames of their stamps, the keyboard's audio, what
// is and is not a route change, quantum and rate changes, and a server that stops and comes back.

#include "platform/host/ReconnectingBackend.h"
#include "platform/pipewire/PipeWireBackend.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/sim/SimulatedBackend.h"

#include "PipeWireProbeClient.h"
#include "PipeWireTestServer.h"
#include "platform/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

// Long enough for a request to reach the server's next cycles, and an output's link to be made, on a busy machine.
constexpr std::uint64_t lead = 500'000'000;
const std::vector<std::string> builtIn{"Built-in Audio Analog Stereo:playback_FL",
                                       "Built-in Audio Analog Stereo:playback_FR"};

std::uint64_t now() { return HostClock().nowHostTime(); }

// What the graph told, on the events executor.
struct Heard {
  std::mutex mutex;
  std::vector<AudioNotification> notifications;
  std::vector<MIDIEventPacket> packets;

  int count(AudioNotification kind) {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count(notifications.begin(), notifications.end(), kind));
  }
  std::optional<MIDIEventPacket> firstPacket() {
    std::lock_guard lock(mutex);
    return packets.empty() ? std::nullopt : std::optional(packets.front());
  }
};

struct PipeWireBackendTest : testing::Test {
  PipeWireTestServer server;
  SerialQueue events{"app.zemtrio.test-events"};
  std::shared_ptr<Heard> heard = std::make_shared<Heard>();
  std::shared_ptr<PipeWireBackend> backend = open();

  std::shared_ptr<PipeWireBackend> open(bool connectPorts = true) {
    std::shared_ptr<PipeWireBackend> opened = PipeWireBackend::open(events, {.connectPorts = connectPorts});
    if (!opened) return nullptr;
    opened->audio().setNotificationHandler([heard = heard](AudioNotification notification) {
      std::lock_guard lock(heard->mutex);
      heard->notifications.push_back(notification);
    });
    opened->midi().setReceiveHandler([heard = heard](const MIDIEventList& list) {
      std::lock_guard lock(heard->mutex);
      heard->packets.insert(heard->packets.end(), list.packets.begin(), list.packets.end());
    });
    return opened;
  }

  AudioRoute route() const { return backend->audio().route(); }

  // The backend's endpoint of the port, once the graph shows it.
  std::optional<MIDIEndpoint> endpoint(const std::string& portName, bool source) {
    std::optional<MIDIEndpoint> found;
    waitUntil([&] {
      for (const MIDIEndpoint& candidate : source ? backend->midi().sources() : backend->midi().destinations())
        if (candidate.portName == portName) found = candidate;
      return found.has_value();
    });
    return found;
  }

  // The frame the keyboard received a message sent at `at` on, against the frame of `at` itself.
  void expectOnItsFrame(PipeWireProbeClient& keyboard, MIDIEndpointRef destination, std::uint8_t note) {
    keyboard.listenMIDI();
    const std::uint64_t at = now() + lead;
    ASSERT_TRUE(backend->midi().send(destination, {{at, {0x90, note, 100}}}));
    ASSERT_TRUE(waitUntil([&] { return keyboard.receivedMIDI().has_value(); })) << "note " << int(note);
    const double frame = 1e9 / keyboard.sampleRate();
    EXPECT_NEAR(static_cast<double>(keyboard.receivedMIDI()->hostTime), static_cast<double>(at), frame / 2)
        << "note " << int(note) << " at quantum " << keyboard.quantum() << ", " << keyboard.sampleRate() << " Hz";
    EXPECT_EQ(keyboard.receivedBytes()[1], note);
  }
};

} // namespace

TEST_F(PipeWireBackendTest, OpensAsZemtrioPlayingOnTheSink) {
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(backend->serverName().rfind("PipeWire 0.3.", 0), 0U) << backend->serverName();
  EXPECT_EQ(backend->audio().outputFormat().sampleRate, PipeWireTestServer::sampleRate);
  EXPECT_TRUE(backend->audio().isRunning());
  EXPECT_EQ(route().outputs, builtIn);
  EXPECT_EQ(route().playbackDevices, builtIn);

  PipeWireProbeClient reader(PipeWireProbeIdentity::program("reader"));
  EXPECT_EQ(reader.graph().linkedTo("Zemtrio:out_1"), std::vector<std::string>{PipeWireTestServer::sinkLeft});
  EXPECT_EQ(reader.graph().linkedTo("Zemtrio:out_2"), std::vector<std::string>{PipeWireTestServer::sinkRight});
  EXPECT_TRUE(reader.graph().linkedTo("Zemtrio:in_1").empty()) << "no capture port is the keyboard's audio";
  for (const char* port : {"in_2", "midi_in", "midi_out", "midi_out_4"})
    EXPECT_FALSE(reader.graph().portProperties(std::string("Zemtrio:") + port) == std::nullopt) << port;
}

// A recorder joined to our output (as a patchbay does) ends nothing; the default sink moving is a route change,
// and our outputs follow it.
TEST_F(PipeWireBackendTest, OthersJoiningOurPortsAreNoRouteChangeButTheSinkMovingIs) {
  ASSERT_NE(backend, nullptr);
  PipeWireProbeClient recorder(PipeWireProbeIdentity::program("recorder"));
  ASSERT_TRUE(recorder.connect("Zemtrio:out_1", recorder.audioInPort()));
  const std::string recorderPort = recorder.name() + ":audio_in";
  ASSERT_TRUE(waitUntil([&] { return route().outputs.size() == 3; })) << route().description();
  EXPECT_EQ(route().playbackDevices, builtIn);
  ASSERT_TRUE(recorder.disconnect("Zemtrio:out_1", recorder.audioInPort()));
  ASSERT_TRUE(waitUntil([&] { return route().outputs == builtIn; })) << route().description();
  EXPECT_TRUE(waitUntil([&] { return heard->count(AudioNotification::connectionsChanged) >= 2; }));
  EXPECT_EQ(heard->count(AudioNotification::routeChange), 0);

  server.setDefaultSink(PipeWireTestServer::loopBack);
  const std::vector<std::string> loopBack{"USB Keyboard Audio:playback_FL", "USB Keyboard Audio:playback_FR"};
  ASSERT_TRUE(waitUntil([&] { return route().playbackDevices == loopBack; })) << route().description();
  EXPECT_TRUE(waitUntil([&] { return heard->count(AudioNotification::routeChange) >= 1; }));
  EXPECT_EQ(recorder.graph().linkedTo("Zemtrio:out_1"), std::vector<std::string>{PipeWireTestServer::loopBackLeft});
}

TEST_F(PipeWireBackendTest, AKeyboardOnTheBridgeIsHardwareAndItsNotesAreStampedWithTheirFrame) {
  ASSERT_NE(backend, nullptr);
  PipeWireProbeClient keyboard(PipeWireProbeIdentity::keyboard("Test Keyboard"));
  PipeWireProbeClient monitor(PipeWireProbeIdentity::program("midi-monitor"));
  const std::optional<MIDIEndpoint> source = endpoint(keyboard.midiOutPort(), true);
  ASSERT_TRUE(source);
  EXPECT_TRUE(source->isHardware);
  EXPECT_EQ(source->ownerName, keyboard.identity().device);
  EXPECT_EQ(source->name, keyboard.identity().device + " MIDI 1");
  const std::optional<MIDIEndpoint> program = endpoint(monitor.midiInPort(), false);
  ASSERT_TRUE(program);
  EXPECT_FALSE(program->isHardware);
  EXPECT_EQ(program->ownerName, monitor.name());

  backend->midi().connectSource(source->ref);
  // The first note again until it arrives: the link carries data from a later cycle.
  ASSERT_TRUE(waitUntil([&] {
    keyboard.sendMIDI({0x90, 60, 100}, 0);
    return waitUntil([&] { return heard->firstPacket().has_value(); }, 0.2);
  }));
  {
    std::lock_guard lock(heard->mutex);
    heard->packets.clear();
  }
  const std::uint64_t at = now() + lead;
  keyboard.sendMIDI({0x90, 64, 90}, at);
  ASSERT_TRUE(waitUntil([&] { return heard->firstPacket().has_value(); }));
  const MIDIEventPacket packet = *heard->firstPacket();
  ASSERT_EQ(packet.words.size(), 1U);
  EXPECT_EQ(packet.words[0] & 0x00FFFFFFU, 0x90405AU) << "note-on 64, velocity 90";
  EXPECT_NEAR(static_cast<double>(packet.timeStamp), static_cast<double>(keyboard.sentMIDI()->hostTime), 1000)
      << "the host time of the note's frame";
}

TEST_F(PipeWireBackendTest, MIDIOutLandsOnTheFrameOfItsStampAtEveryQuantumAndRate) {
  ASSERT_NE(backend, nullptr);
  PipeWireProbeClient keyboard(PipeWireProbeIdentity::keyboard("Test Keyboard"));
  std::optional<MIDIEndpoint> destination = endpoint(keyboard.midiInPort(), false);
  ASSERT_TRUE(destination);
  expectOnItsFrame(keyboard, destination->ref, 60);
  expectOnItsFrame(keyboard, destination->ref, 62);

  server.forceQuantum(512);
  ASSERT_TRUE(waitUntil([&] { return keyboard.quantum() == 512; }));
  expectOnItsFrame(keyboard, destination->ref, 64);

  // At another rate the backend makes way for one at the new rate.
  server.forceRate(44100);
  ASSERT_TRUE(waitUntil([&] { return backend->lostItsServer(); }));
  backend.reset();
  backend = open();
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(backend->audio().outputFormat().sampleRate, 44100);
  destination = endpoint(keyboard.midiInPort(), false);
  ASSERT_TRUE(destination);
  expectOnItsFrame(keyboard, destination->ref, 67);
}

// The keyboard's own audio (an Audio/Source named after it) is joined to our inputs; a source picked by name
// replaces it; None leaves our inputs unjoined, and losing the keyboard's audio is a route change.
TEST_F(PipeWireBackendTest, OurInputsRecordTheKeyboardsAudioAlone) {
  ASSERT_NE(backend, nullptr);
  PipeWireProbeClient keyboard(PipeWireProbeIdentity::keyboard("USB Keyboard"));
  PipeWireProbeIdentity audio = PipeWireProbeIdentity::program("usb-keyboard-audio");
  audio.mediaClass = "Audio/Source";
  audio.description = keyboard.identity().device + " Audio";
  PipeWireProbeClient keyboardAudio(audio);
  const KeyboardIdentity identity{keyboard.identity().device, {"Midi-Bridge:" + keyboard.identity().midiOutName}, {}};

  const auto sources = [&] {
    std::vector<std::string> names;
    for (const CaptureSource& source : backend->captureSources()) names.push_back(source.name);
    return names;
  };
  ASSERT_TRUE(waitUntil([&] { return sources().size() == 2; }));
  EXPECT_EQ(sources(), (std::vector<std::string>{"Monitor of USB Keyboard Audio", audio.description}));

  backend->setKeyboardAudio({}, identity);
  ASSERT_TRUE(waitUntil([&] { return route().keyboardAudio == audio.description; })) << route().keyboardAudio;
  EXPECT_EQ(keyboard.graph().linkedTo("Zemtrio:in_1"), std::vector<std::string>{keyboardAudio.audioOutPort()});
  EXPECT_EQ(keyboard.graph().linkedTo("Zemtrio:in_2"), std::vector<std::string>{keyboardAudio.audioOutPort()});

  backend->setKeyboardAudio({KeyboardAudioChoice::Mode::source, "Monitor of USB Keyboard Audio"}, identity);
  ASSERT_TRUE(waitUntil([&] { return route().keyboardAudio == "Monitor of USB Keyboard Audio"; }));
  EXPECT_TRUE(waitUntil([&] {
    return keyboard.graph().linkedTo("Zemtrio:in_1") ==
           std::vector<std::string>{PipeWireTestServer::loopBackMonitorLeft};
  }));
  EXPECT_EQ(keyboard.graph().linkedTo("Zemtrio:in_2"), std::vector<std::string>{PipeWireTestServer::loopBackMonitorRight});

  const int routeChanges = heard->count(AudioNotification::routeChange);
  backend->setKeyboardAudio({KeyboardAudioChoice::Mode::none, {}}, identity);
  ASSERT_TRUE(waitUntil([&] { return route().inputs.empty(); })) << route().inputs.size();
  EXPECT_EQ(route().keyboardAudio, "");
  EXPECT_TRUE(waitUntil([&] { return heard->count(AudioNotification::routeChange) > routeChanges; }));

  // A keyboard without audio of its own records nothing, whatever capture ports there are.
  backend->setKeyboardAudio({}, KeyboardIdentity{"Arturia KeyStep", {}, {}});
  EXPECT_FALSE(backend->keyboardAudioFor({}, KeyboardIdentity{"Arturia KeyStep", {}, {}}));
  EXPECT_TRUE(keyboard.graph().linkedTo("Zemtrio:in_1").empty());
}

// A user who routes by hand: nothing is joined, and what they join is the route.
TEST_F(PipeWireBackendTest, WithoutJoiningPortsTheRouteIsWhatTheUserJoins) {
  backend.reset();
  backend = open(false);
  ASSERT_NE(backend, nullptr);
  EXPECT_TRUE(route().outputs.empty());
  PipeWireProbeClient listener(PipeWireProbeIdentity::program("listener"));
  ASSERT_TRUE(listener.connect("Zemtrio:out_2", listener.audioInPort()));
  EXPECT_TRUE(waitUntil([&] { return route().outputs == std::vector<std::string>{listener.name() + ":audio_in"}; }));
  EXPECT_TRUE(route().playbackDevices.empty());
}

// The backend a program keeps: PipeWire gone is the stand-in within a second, PipeWire back is ours again, and a
// forced rate is followed by a graph at that rate.
TEST_F(PipeWireBackendTest, TheReconnectingBackendFollowsTheServerAndItsRate) {
  backend.reset();
  ReconnectingBackend followed(events, BackendOptions{.server = AudioServer::pipewire});
  ASSERT_FALSE(followed.isSimulated());
  EXPECT_EQ(followed.audio().route().outputs, builtIn);

  server.stop();
  ASSERT_TRUE(waitUntil([&] { return followed.isSimulated(); }, 3));
  EXPECT_EQ(followed.audio().route().description(), SimulatedBackend::serverStoppedRouteName);
  server.restart();
  ASSERT_TRUE(waitUntil([&] { return !followed.isSimulated(); }, 3));
  EXPECT_TRUE(waitUntil([&] { return followed.audio().route().outputs == builtIn; }));

  server.forceRate(44100);
  EXPECT_TRUE(waitUntil([&] { return followed.audio().outputFormat().sampleRate == 44100; }, 3));
  EXPECT_FALSE(followed.isSimulated());
}

} // namespace zemtrio
