/*
 * Runs probe clients against a test server and compares what one plays with what another receives.
 * Most tests link an output to an input, arm the receiving side, ask the playing side for
 * something `lead` ahead, wait for the result, and then compare the marks both sides took. Arming
 * comes first because an input notes only what arrives from then on. Each test has a server object
 * of its own from the fixture, so a forced quantum, a pause or a restart does not carry over into
 * the next test.
 */
#include "platform/runtime/HostClock.h"

#include "PipeWireProbeClient.h"
#include "PipeWireTestServer.h"
#include "platform/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

// Long enough for a request to reach the server's next cycles even on a busy machine.
constexpr std::uint64_t lead = 500'000'000;

// Must count on the clock of the marks' hostTime (CLOCK_MONOTONIC nanoseconds), since the tests
// compare the two directly.
std::uint64_t now() { return HostClock().nowHostTime(); }

// At 48000 Hz a frame lasts about 20833 ns. The tests allow half of that, about 10417 ns, because
// a time between two frames is at most half a frame from the nearer one.
double nanosecondsPerFrame(std::uint32_t rate) { return 1e9 / rate; }

// The server is a member while the probes are locals of the test bodies, so it is running before
// the first probe connects and outlives the last one.
struct PipeWireProbeTest : testing::Test {
  PipeWireTestServer server;
};

} // namespace

// The requested time and the click's mark may differ by the rounding to a frame, but the marks of
// the two probes must be equal: both take them from the graph's clock in the same cycle, and a
// direct link adds no delay.
TEST_F(PipeWireProbeTest, AClickLandsAtTheFrameOfItsHostTime) {
  PipeWireProbeClient player(PipeWireProbeIdentity::program("player"));
  PipeWireProbeClient listener(PipeWireProbeIdentity::program("listener"));
  ASSERT_TRUE(player.connect(player.audioOutPort(), listener.audioInPort()));
  listener.listen();
  const std::uint64_t at = now() + lead;
  player.click(at);
  ASSERT_TRUE(waitUntil([&] { return listener.heard().has_value(); }));
  // The listener is linked to nothing but the player, so what it heard was the click, and the
  // click's mark can be read without a wait of its own.
  const PipeWireProbeClient::Mark clicked = *player.clicked();
  const PipeWireProbeClient::Mark heard = *listener.heard();
  EXPECT_EQ(player.quantum(), PipeWireTestServer::quantum);
  EXPECT_NEAR(static_cast<double>(clicked.hostTime), static_cast<double>(at),
              nanosecondsPerFrame(PipeWireTestServer::sampleRate) / 2);
  EXPECT_EQ(heard.frame, clicked.frame);
  EXPECT_EQ(heard.offset, clicked.offset);
  EXPECT_EQ(heard.hostTime, clicked.hostTime);
}

// The first-message action and the log are armed together, so that one message, a note-on for key
// 60 at velocity 100, has to come out of both with the same frame and bytes. The log must hold
// exactly one entry: a message taken twice would show here.
TEST_F(PipeWireProbeTest, AMIDIMessageArrivesAtTheFrameOfItsHostTime) {
  PipeWireProbeClient sender(PipeWireProbeIdentity::program("sender"));
  PipeWireProbeClient receiver(PipeWireProbeIdentity::program("receiver"));
  ASSERT_TRUE(sender.connect(sender.midiOutPort(), receiver.midiInPort()));
  receiver.listenMIDI();
  receiver.logMIDI();
  const std::uint64_t at = now() + lead;
  sender.sendMIDI({0x90, 60, 100}, at);
  ASSERT_TRUE(waitUntil([&] { return receiver.receivedMIDI().has_value(); }));
  const PipeWireProbeClient::Mark sent = *sender.sentMIDI();
  const PipeWireProbeClient::Mark received = *receiver.receivedMIDI();
  EXPECT_NEAR(static_cast<double>(sent.hostTime), static_cast<double>(at),
              nanosecondsPerFrame(PipeWireTestServer::sampleRate) / 2);
  EXPECT_EQ(received.frame, sent.frame);
  EXPECT_EQ(received.hostTime, sent.hostTime);
  EXPECT_EQ(receiver.receivedBytes(), (std::array<std::uint8_t, 3>{0x90, 60, 100}));
  const std::vector<PipeWireProbeClient::Received> logged = receiver.loggedMIDI();
  ASSERT_EQ(logged.size(), 1U);
  EXPECT_EQ(logged[0].mark.frame, sent.frame);
  EXPECT_EQ(logged[0].bytes, (std::array<std::uint8_t, 3>{0x90, 60, 100}));
}

// A keyboard and its own sound: the part's messages leave at the frames of their host times, in order (two at one
// time both), and each attack sounds at the frame of its note; a recording ended early holds what it took. At 21 ms
// cycles: at 5 ms a loaded machine without real-time scheduling lets a client be late, and PipeWire then plays what
// it wrote a cycle later than its clock said.
TEST_F(PipeWireProbeTest, APartAndItsAttacksKeepTheFramesOfTheirHostTimes) {
  // Forced before any probe exists, so that they all start at this quantum: 1024 frames at 48000
  // Hz last about 21.3 ms.
  server.forceQuantum(1024);
  PipeWireProbeClient keyboard(PipeWireProbeIdentity::keyboard("Keys"));
  PipeWireProbeClient sound(PipeWireProbeIdentity::captureSource("Keys Audio"));
  PipeWireProbeClient synth(PipeWireProbeIdentity::program("synth"));
  ASSERT_TRUE(synth.connect(keyboard.midiOutPort(), synth.midiInPort()));
  ASSERT_TRUE(synth.connect(sound.audioOutPort(), synth.audioInPort()));
  EXPECT_EQ(synth.graph().portsOf(sound.name()), (std::vector<std::string>{sound.audioInPort(), sound.audioOutPort()}))
      << "a capture source has no MIDI ports";
  synth.logMIDI();
  // Room for 480000 frames, ten seconds at 48000 Hz, far more than the part lasts. The check below
  // that the recording came out shorter therefore shows that endRecording() ended it.
  synth.record(PipeWireProbeClient::maxRecordedFrames);
  const std::uint64_t at = now() + lead;
  // The first two share a time to show that neither is dropped and their order holds. The last is
  // 120 ms on, 5760 frames at 48000 Hz, so the 96-frame attack at `at` has long ended when the
  // second begins and is not cut short.
  const std::vector<PipeWireProbeClient::Timed> part = {
      {at, {0x90, 60, 100}}, {at, {0x90, 64, 100}}, {at + 50'000'000, {0x80, 60, 0}}, {at + 120'000'000, {0x90, 67, 90}}};
  // Given in two calls to show that the second goes on after the first instead of replacing it;
  // the times must keep ascending across both.
  keyboard.playPart({part.begin(), part.begin() + 2});
  keyboard.playPart({part.begin() + 2, part.end()});
  sound.soundAttacks({at, at + 120'000'000});
  ASSERT_TRUE(waitUntil([&] { return synth.loggedMIDI().size() == part.size() && sound.attacksSounded().size() == 2; }));
  // An attack counts as sounded once it has begun, and its tail may fall into the next cycle: one
  // that starts at offset 1000 of 1024 has 24 frames in its own cycle and 72 in the following one.
  // Letting further cycles pass before the recording ends keeps that tail, and the silence checked
  // after it, inside the recording.
  const std::uint64_t cycles = synth.cycles();
  ASSERT_TRUE(waitUntil([&] { return synth.cycles() > cycles + 2; }));
  synth.endRecording();
  ASSERT_TRUE(waitUntil([&] { return synth.recorded().has_value(); }));

  const std::vector<PipeWireProbeClient::Mark> played = keyboard.partPlayed();
  const std::vector<PipeWireProbeClient::Received> logged = synth.loggedMIDI();
  ASSERT_EQ(played.size(), part.size());
  for (std::size_t k = 0; k < part.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(static_cast<double>(played[k].hostTime), static_cast<double>(part[k].hostTime),
                nanosecondsPerFrame(PipeWireTestServer::sampleRate) / 2);
    EXPECT_EQ(logged[k].mark.frame, played[k].frame);
    EXPECT_EQ(logged[k].bytes, part[k].bytes);
  }
  const PipeWireProbeClient::Recording recording = *synth.recorded();
  EXPECT_LT(recording.samples.size(), PipeWireProbeClient::maxRecordedFrames);
  const std::vector<PipeWireProbeClient::Mark> attacks = sound.attacksSounded();
  // The notes with an attack: message 0 goes with attack 0, and message 3, at 120 ms, with attack
  // 1.
  for (const std::size_t note : {std::size_t{0}, std::size_t{3}}) {
    const PipeWireProbeClient::Mark& attack = attacks[note == 0 ? 0 : 1];
    EXPECT_EQ(attack.frame, played[note].frame);
    // The recording lies on the graph's frame clock without gaps, so the distance between two
    // frame numbers is an index into its samples. The attack comes about `lead` after the
    // recording was armed, which leaves silence before it and makes first - 1 a valid index.
    const auto first = static_cast<std::size_t>(attack.frame - recording.first.frame);
    ASSERT_LT(first + PipeWireProbeClient::attackFrames, recording.samples.size());
    EXPECT_EQ(recording.samples[first - 1], 0.0F);
    EXPECT_EQ(recording.samples[first], 1.0F);
    // Index 95 is the attack's last frame, at 0.3, and index 96 the first one after it, silent
    // again; with the sample before the attack this pins both ends to the frame.
    EXPECT_EQ(recording.samples[first + PipeWireProbeClient::attackFrames - 1], 0.3F);
    EXPECT_EQ(recording.samples[first + PipeWireProbeClient::attackFrames], 0.0F);
  }
}

// A recorder of two inputs hears both in step, also once the graph has given its ports new buffers (a quantum
// change). Where a sound lands is AClickLandsAtTheFrameOfItsHostTime's.
TEST_F(PipeWireProbeTest, AStereoRecorderHearsBothInputsAtEveryQuantum) {
  PipeWireProbeClient player(PipeWireProbeIdentity::program("player"));
  PipeWireProbeIdentity stereo = PipeWireProbeIdentity::program("recorder");
  stereo.secondInput = true;
  PipeWireProbeClient recorder(stereo);
  ASSERT_TRUE(player.connect(player.audioOutPort(), recorder.audioInPort()));
  ASSERT_TRUE(player.connect(player.audioOutPort(), recorder.secondAudioInPort()));
  for (const std::uint32_t quantum : {256U, 512U}) {
    SCOPED_TRACE(quantum);
    server.forceQuantum(static_cast<int>(quantum));
    // Recording before the new quantum has arrived could test the old buffers instead of the new
    // ones.
    ASSERT_TRUE(waitUntil([&] { return recorder.quantum() == quantum; }));
    recorder.record(PipeWireTestServer::sampleRate);
    const std::uint64_t at = now() + lead;
    // The attacks fall about 500, 600 and 700 ms from now, inside the one second recorded. On the
    // second pass they are added to the three already played, which works because their times are
    // later.
    player.soundAttacks({at, at + 100'000'000, at + 200'000'000});
    ASSERT_TRUE(waitUntil([&] { return recorder.recorded().has_value(); }));
    const PipeWireProbeClient::Recording recording = *recorder.recorded();
    // Without this check two silent recordings would be equal and the comparison below would pass
    // with nothing heard.
    EXPECT_EQ(*std::max_element(recording.samples.begin(), recording.samples.end()), 1.0F) << "the attacks";
    EXPECT_EQ(recording.second, recording.samples);
  }
}

// The expected names are put together here from the device name rather than read from the
// identity's own fields, and the properties are read through the synth's connection, so they are
// what another client of the graph sees.
TEST_F(PipeWireProbeTest, AKeyboardIsNamedAsPipeWiresMIDIBridgeNamesIt) {
  const PipeWireProbeClient keyboard(PipeWireProbeIdentity::keyboard("Digital Piano", 2));
  PipeWireProbeClient synth(PipeWireProbeIdentity::program("synth"));
  const std::string device = keyboard.identity().device;
  // With position 0, rfind() can match only at the start, so this asks for a prefix; what makes
  // the device unique may follow it.
  EXPECT_EQ(device.rfind("Digital Piano", 0), 0U);

  struct Expected {
    std::string port;
    std::string direction;
    std::string name;
  };
  for (const Expected& expected :
       {Expected{keyboard.midiOutPort(), "out", device + ":(capture_0) " + device + " MIDI 1"},
        Expected{keyboard.midiInPort(), "in", device + ":(playback_0) " + device + " MIDI 1"}}) {
    SCOPED_TRACE(expected.port);
    EXPECT_EQ(expected.port, "Midi-Bridge:" + expected.name);
    const auto properties = synth.graph().portProperties(expected.port);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->at("port.name"), expected.name);
    EXPECT_EQ(properties->at("port.direction"), expected.direction);
    EXPECT_EQ(properties->at("port.alias"), device + ":" + device + " MIDI 1");
    EXPECT_EQ(properties->at("port.physical"), "true");
    EXPECT_EQ(properties->at("port.terminal"), "true");
    EXPECT_EQ(properties->at("format.dsp"), "8 bit raw midi");
    EXPECT_EQ(properties->at("api.alsa.card"), "2");
  }
  // Looked up by a node name that all keyboards share, so this test keeps to a single keyboard.
  const auto node = synth.graph().nodeProperties("Midi-Bridge");
  ASSERT_TRUE(node);
  EXPECT_EQ(node->at("media.class"), "Midi/Bridge");
  EXPECT_EQ(synth.graph().portsOf("Midi-Bridge").size(), 2U) << "a keyboard has MIDI ports only";

  const auto program = synth.graph().portProperties(synth.midiOutPort());
  ASSERT_TRUE(program);
  // A program's port must lack the property altogether; a value of "false" would fail here too.
  EXPECT_FALSE(program->contains("port.physical"));
}

TEST_F(PipeWireProbeTest, WhatAKeyboardPlaysReachesWhatItIsLinkedTo) {
  PipeWireProbeClient keyboard(PipeWireProbeIdentity::keyboard("Keys"));
  PipeWireProbeClient synth(PipeWireProbeIdentity::program("synth"));
  ASSERT_TRUE(synth.connect(keyboard.midiOutPort(), synth.midiInPort()));
  EXPECT_EQ(synth.graph().linkedTo(synth.midiInPort()), std::vector<std::string>{keyboard.midiOutPort()});
  synth.listenMIDI();
  // Host time 0 means at once, so no lead is needed: the synth is already listening, and the
  // message waits in the keyboard until its linked port gets a buffer.
  keyboard.sendMIDI({0x90, 64, 1}, 0);
  ASSERT_TRUE(waitUntil([&] { return synth.receivedMIDI().has_value(); }));
  EXPECT_EQ(synth.receivedMIDI()->frame, keyboard.sentMIDI()->frame);
  ASSERT_TRUE(synth.disconnect(keyboard.midiOutPort(), synth.midiInPort()));
  EXPECT_TRUE(synth.graph().linkedTo(synth.midiInPort()).empty());
}

// The null sink's monitor gives back in the next cycle what it took in this one.
TEST_F(PipeWireProbeTest, TheLoopBackGivesBackWhatIsPlayedIntoItACycleLater) {
  PipeWireProbeClient player(PipeWireProbeIdentity::program("player"));
  PipeWireProbeClient recorder(PipeWireProbeIdentity::program("recorder"));
  ASSERT_TRUE(player.connect(player.audioOutPort(), PipeWireTestServer::loopBackLeft));
  ASSERT_TRUE(recorder.connect(PipeWireTestServer::loopBackMonitorLeft, recorder.audioInPort()));
  // One second, with the click due about half a second in, so that there is room after it for the
  // extra cycle of the loop back.
  recorder.record(PipeWireTestServer::sampleRate);
  player.click(now() + lead);
  ASSERT_TRUE(waitUntil([&] { return recorder.recorded().has_value(); }));
  const PipeWireProbeClient::Recording recording = *recorder.recorded();
  ASSERT_EQ(recording.samples.size(), static_cast<std::size_t>(PipeWireTestServer::sampleRate));
  const auto loudest = std::max_element(recording.samples.begin(), recording.samples.end());
  ASSERT_EQ(*loudest, 1.0F);
  // The click is a single sample, so the loudest one gives its exact place. If the recording began
  // at frame 10000 and the click left at 34000, it has to lie at index 24000 plus one quantum.
  EXPECT_EQ(recording.first.frame + (loudest - recording.samples.begin()),
            player.clicked()->frame + PipeWireTestServer::quantum);
}

// The graph takes a forced quantum or rate within a few cycles; the probe goes on and marks its frames on the new
// clock. Without a forced quantum, the default one is scaled to the rate and rounded down to a power of two; the
// rate stays when no longer forced, since a running driver keeps its rate.
TEST_F(PipeWireProbeTest, AProbeFollowsAForcedQuantumAndRate) {
  PipeWireProbeClient player(PipeWireProbeIdentity::program("player"));
  PipeWireProbeClient listener(PipeWireProbeIdentity::program("listener"));
  ASSERT_TRUE(player.connect(player.audioOutPort(), listener.audioInPort()));
  struct Case {
    int forcedQuantum;
    int forcedRate;
    std::uint32_t quantum;
    std::uint32_t rate;
  };
  // The order matters, as the cases share one server: 0 stands for not forced, and the last case
  // expects 44100 Hz only because the case before it forced that rate.
  for (const Case& forced : {Case{512, 0, 512, 48000}, Case{0, 44100, 128, 44100}, Case{1024, 0, 1024, 44100}}) {
    server.forceQuantum(forced.forcedQuantum);
    server.forceRate(forced.forcedRate);
    SCOPED_TRACE(std::to_string(forced.quantum) + " frames at " + std::to_string(forced.rate) + " Hz");
    ASSERT_TRUE(waitUntil([&] { return listener.quantum() == forced.quantum && listener.sampleRate() == forced.rate; }))
        << listener.quantum() << " frames at " << listener.sampleRate() << " Hz";
    std::vector<PipeWireProbeClient::Mark> heard;
    const std::uint64_t at = now() + lead;
    // The second click is requested only once the first was heard, which leaves it less than 100
    // ms of notice; if its time had passed by then it would play at once and miss the half-frame
    // check.
    for (const std::uint64_t time : {at, at + 100'000'000}) {
      listener.listen();
      player.click(time);
      ASSERT_TRUE(waitUntil([&] { return listener.heard().has_value(); }));
      EXPECT_NEAR(static_cast<double>(player.clicked()->hostTime), static_cast<double>(time),
                  nanosecondsPerFrame(forced.rate) / 2);
      EXPECT_EQ(listener.heard()->frame, player.clicked()->frame);
      EXPECT_LT(listener.heard()->offset, forced.quantum);
      heard.push_back(*listener.heard());
    }
    // 100 ms are 4800 frames at 48000 Hz and 4410 at 44100 Hz. Each click may be half a frame off
    // its time, so the distance between them may be off by one.
    EXPECT_NEAR(static_cast<double>(heard[1].frame - heard[0].frame), forced.rate / 10.0, 1);
  }
}

TEST_F(PipeWireProbeTest, AProbeGoesOnOnceAPausedServerResumes) {
  PipeWireProbeClient player(PipeWireProbeIdentity::program("player"));
  PipeWireProbeClient listener(PipeWireProbeIdentity::program("listener"));
  ASSERT_TRUE(player.connect(player.audioOutPort(), listener.audioInPort()));
  server.pause();
  const std::uint64_t paused = listener.cycles();
  // One more cycle is allowed because one may have been under way when the count was read. The
  // wait is meant to run out, hence the short limit of 0.2 seconds.
  EXPECT_FALSE(waitUntil([&] { return listener.cycles() > paused + 1; }, 0.2));
  server.resume();
  // More than ten cycles show that the graph runs steadily again, rather than finishing a single
  // cycle left over from the pause.
  EXPECT_TRUE(waitUntil([&] { return listener.cycles() > paused + 10; }));
  listener.listen();
  player.click(now() + lead);
  ASSERT_TRUE(waitUntil([&] { return listener.heard().has_value(); }));
  EXPECT_EQ(listener.heard()->frame, player.clicked()->frame);
}

// The old probe serves only to notice the loss, through isLost(). The two that play and listen are
// created after the restart, so they show that the new server takes connections, links and sound.
TEST_F(PipeWireProbeTest, ANewProbeConnectsToTheRestartedServer) {
  const PipeWireProbeClient before(PipeWireProbeIdentity::program("before"));
  server.restart();
  EXPECT_TRUE(waitUntil([&] { return before.isLost(); }));
  PipeWireProbeClient player(PipeWireProbeIdentity::program("player"));
  PipeWireProbeClient listener(PipeWireProbeIdentity::program("listener"));
  ASSERT_TRUE(player.connect(player.audioOutPort(), listener.audioInPort()));
  listener.listen();
  player.click(now() + lead);
  ASSERT_TRUE(waitUntil([&] { return listener.heard().has_value(); }));
  EXPECT_EQ(listener.heard()->frame, player.clicked()->frame);
}

} // namespace zemtrio
