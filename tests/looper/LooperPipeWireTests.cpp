// `zemtrio-cli record --audio` on a private headless PipeWire, natively (no JACK library anywhere), played by a
// keyboard named as PipeWire's ALSA MIDI bridge names one, whose sound comes back to us in step with its notes: the
// stem saved with the take has every attack on the frame of its note.

#include "PartMessage.h"
#include "StemExpectations.h"
#include "keyboard/CLIProcess.h"
#include "platform/TemporaryDirectory.h"
#include "platform/pipewire/PipeWireProbeClient.h"
#include "platform/pipewire/PipeWireTestServer.h"
#include "platform/runtime/HostClock.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

constexpr const char* loopBackMonitor = "Monitor of USB Keyboard Audio";

struct LooperPipeWireTest : testing::Test {
  PipeWireTestServer server;
  TemporaryDirectory folder;
};

} // namespace

// The keyboard's sound reaches us two ways: played into the loop-back device, whose monitor gives it back a cycle
// later (a monitor is never taken by itself: --audio-source names it); or as the keyboard's own capture source, an
// Audio/Source named after it ("<Device> Audio"), which the automatic choice takes. Either way the command joins it
// to our inputs and the attacks keep their frames: a stem's first attack is loop time zero.
TEST_F(LooperPipeWireTest, RecordAudioSavesAStemWithEveryAttackOnItsMIDIFrame) {
  StemExpectations::keepTakesIn(folder.path());
  // At 21 ms cycles, which a loaded machine without real-time scheduling keeps for every client: at 5 ms the graph
  // runs some without us, and the stem then lacks them.
  server.forceQuantum(1024);
  for (const bool throughTheLoopBack : {true, false}) {
    SCOPED_TRACE(throughTheLoopBack ? "through the loop-back" : "the keyboard's own source");
    PipeWireProbeClient keyboard(PipeWireProbeIdentity::keyboard("USB Keyboard"));
    PipeWireProbeClient sound(throughTheLoopBack
                                  ? PipeWireProbeIdentity::program("keyboard-sound")
                                  : PipeWireProbeIdentity::captureSource(keyboard.identity().device + " Audio"));
    std::vector<std::string> arguments{"record", "--bpm",   "240",        "--bars", "2",     "--no-count-in",
                                       "--audio", "--save", "With sound", "--json"};
    if (throughTheLoopBack) {
      ASSERT_TRUE(sound.connect(sound.audioOutPort(), PipeWireTestServer::loopBackLeft));
      ASSERT_TRUE(sound.connect(sound.audioOutPort(), PipeWireTestServer::loopBackRight));
      arguments.insert(arguments.end(), {"--audio-source", loopBackMonitor});
    }
    CLIProcess record(CLIProcess::Server::pipewire, arguments);
    ASSERT_TRUE(record.connectedTo(keyboard.identity().device));
    ASSERT_TRUE(record.lineWith("armed"));

    const std::vector<PartMessage> part = StemExpectations::shortNotes({0, 0.25, 0.625, 1.0, 1.55});
    const double start = HostClock().nowSeconds() + 0.3;
    std::vector<PipeWireProbeClient::Timed> played;
    std::vector<std::uint64_t> attacks;
    for (const PartMessage& message : part) {
      played.push_back({HostClock::hostTime(start + message.time), message.bytes});
      if (message.bytes[0] == 0x90) attacks.push_back(played.back().hostTime);
    }
    sound.soundAttacks(attacks);
    keyboard.playPart(played);

    std::vector<std::string> statusLines;
    const auto isLoop = [](const nlohmann::json& line) { return line.contains("layers"); };
    const auto loop = record.until(isLoop, 20, &statusLines);
    ASSERT_TRUE(loop);
    EXPECT_EQ(std::set(statusLines.begin(), statusLines.end()).size(), statusLines.size())
        << "each status line once: " << testing::PrintToString(statusLines);
    EXPECT_EQ(record.wait(), 0);
    const std::vector<PipeWireProbeClient::Mark> left = keyboard.partPlayed();
    ASSERT_EQ(left.size(), part.size());
    std::vector<std::int64_t> noteOns;
    for (std::size_t k = 0; k < left.size(); k += 2) noteOns.push_back(left[k].frame);
    std::vector<std::int64_t> attackFrames;
    for (const PipeWireProbeClient::Mark& attack : sound.attacksSounded()) attackFrames.push_back(attack.frame);
    ASSERT_EQ(attackFrames, noteOns) << "the keyboard's sound is in step with its notes";
    StemExpectations::expectEveryAttackOnItsFrame(*loop, folder.path() / "Zemtrio", keyboard.sampleRate(), 2, noteOns,
                                                  std::to_string(keyboard.xruns()) + " cycles missed, quantum " +
                                                      std::to_string(keyboard.quantum()));
  }
}

} // namespace zemtrio
