// `zemtrio-cli listen` on a private headless PipeWire, natively (no JACK library anywhere), played by a keyboard
// named as PipeWire's ALSA MIDI bridge names one, beside another program's MIDI ports: it names the chord played,
// and goes on through PipeWire stopping and starting again.

#include "CLIProcess.h"
#include "ListenExpectations.h"
#include "platform/WaitUntil.h"
#include "platform/pipewire/PipeWireProbeClient.h"
#include "platform/pipewire/PipeWireTestServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zemtrio {

namespace {

// Plays one message on the keyboard at once; the host time of the frame it left at, 0 if it did not leave.
std::uint64_t play(PipeWireProbeClient& keyboard, std::uint8_t status, int note) {
  keyboard.sendMIDI({status, static_cast<std::uint8_t>(note), status == 0x90 ? std::uint8_t{100} : std::uint8_t{0}},
                    0);
  return waitUntil([&] { return keyboard.sentMIDI().has_value(); }) ? keyboard.sentMIDI()->hostTime : 0;
}

// A keyboard on the bridge, and what plays on it.
struct BridgedKeyboard {
  PipeWireProbeClient probe{PipeWireProbeIdentity::keyboard("Test Keyboard")};
  std::uint64_t operator()(std::uint8_t status, int note) { return play(probe, status, note); }
  const std::string& name() const { return probe.identity().device; }
};

struct KeyboardPipeWireTest : testing::Test {
  PipeWireTestServer server;
};

} // namespace

TEST_F(KeyboardPipeWireTest, ListenNamesTheChordPlayedAndClearsItThreeSecondsAfterTheRelease) {
  PipeWireProbeClient monitor(PipeWireProbeIdentity::program("midi-monitor"));
  BridgedKeyboard keyboard;
  CLIProcess listen(CLIProcess::Server::pipewire, {"listen", "--json"});
  ASSERT_TRUE(listen.connectedTo(keyboard.name()));
  ListenExpectations::namesCAndClearsItThreeSecondsAfterTheRelease(listen, std::ref(keyboard));
}

// The command keeps running while PipeWire is away, says there is no keyboard, and finds the keyboard again by
// itself once PipeWire is back.
TEST_F(KeyboardPipeWireTest, ListenFollowsPipeWireStoppedAndStartedAgain) {
  auto keyboard = std::make_unique<BridgedKeyboard>();
  CLIProcess listen(CLIProcess::Server::pipewire, {"listen", "--json"});
  ASSERT_TRUE(listen.connectedTo(keyboard->name()));
  ASSERT_TRUE(ListenExpectations::heard(listen, *keyboard, 60));
  (*keyboard)(0x80, 60);
  ASSERT_TRUE(listen.until([](const nlohmann::json& line) { return line["held"].empty(); }));

  keyboard.reset();
  server.stop();
  ASSERT_TRUE(listen.lineWith("No MIDI keyboard")) << "listen says the keyboard went with the server";

  server.restart();
  keyboard = std::make_unique<BridgedKeyboard>();
  ASSERT_TRUE(listen.connectedTo(keyboard->name()));
  EXPECT_TRUE(ListenExpectations::heard(listen, *keyboard, 64));
  EXPECT_EQ(listen.interrupt(), 0);
}

} // namespace zemtrio
