// Runs of the built zemtrio-cli's devices command on a private headless PipeWire, natively (no JACK library in the
// command), with a keyboard named as PipeWire's ALSA MIDI bridge names one, sound cards' capture sources and another
// program's MIDI ports; and the server a live command picks when a jackd runs beside PipeWire.

#include "DevicesJson.h"
#include "keyboard/CLIProcess.h"
#include "platform/jack/JackTestServer.h"
#include "platform/pipewire/PipeWireProbeClient.h"
#include "platform/pipewire/PipeWireTestServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

const Json builtInSpeakers = {"Built-in Audio Analog Stereo:playback_FL", "Built-in Audio Analog Stereo:playback_FR"};

// What `devices --json` says told `server` (automatic: no --server), with jackd's name in JACK_DEFAULT_SERVER.
Json devicesJson(CLIProcess::Server server, const std::string& jackServer = {}) {
  CLIProcess devices(server, {"devices", "--json"}, jackServer);
  const std::optional<Json> answer = devices.until([](const Json& line) { return line.contains("audioServer"); });
  const CLIProcess::Finished finished = devices.finish();
  EXPECT_EQ(finished.exitCode, 0);
  return answer.value_or(Json());
}

} // namespace

// Another program's MIDI ports are listed but never chosen; the bridged keyboard is, and its audio is the capture
// source of its own card (however that is named), never the laptop's microphone or a sink's monitor. A later run
// finds the same ids.
TEST(DevicesOnPipeWire, ChooseTheBridgedKeyboardAndTheSourceOfItsCard) {
  const PipeWireTestServer server;
  const PipeWireProbeClient monitor(PipeWireProbeIdentity::program("A midi-monitor"));
  const PipeWireProbeClient microphone(PipeWireProbeIdentity::captureSource("Built-in Audio Analog Stereo", 0));
  const Json alone = devicesJson(CLIProcess::Server::pipewire);
  EXPECT_EQ(alone.at("audioServer"), true);
  EXPECT_EQ(alone.at("server").get<std::string>().rfind("PipeWire 0.3.", 0), 0U) << alone.at("server");
  EXPECT_EQ(alone.at("route").at("outputs"), builtInSpeakers);
  ASSERT_EQ(alone.at("devices").size(), 1U);
  EXPECT_EQ(alone.at("devices")[0].at("name"), monitor.name());
  EXPECT_TRUE(alone.at("connectedDevice").is_null());
  EXPECT_EQ(alone.at("connectionMessage"), "No MIDI keyboard");
  EXPECT_TRUE(alone.at("keyboardAudio").is_null());
  EXPECT_TRUE(alone.at("route").at("inputs").empty()) << "no capture source is a keyboard's";

  const PipeWireProbeClient keyboard(PipeWireProbeIdentity::keyboard("Digital Piano", 2));
  const PipeWireProbeClient keyboardAudio(PipeWireProbeIdentity::captureSource("USB Audio Analog Stereo", 2));
  const Json both = devicesJson(CLIProcess::Server::pipewire);
  const std::string device = keyboard.identity().device;
  ASSERT_EQ(both.at("devices").size(), 2U);
  EXPECT_EQ(both.at("devices")[1].at("name"), device);
  EXPECT_EQ(both.at("connectedDevice"), both.at("devices")[1].at("id"));
  EXPECT_EQ(both.at("connectionMessage"), device + " connected");
  EXPECT_EQ(both.at("keyboardAudio"), "USB Audio Analog Stereo");
  // Every source is offered (the monitor program's output too), and only the keyboard's is marked.
  std::vector<std::string> offered;
  std::vector<std::string> marked;
  for (const Json& source : both.at("captureSources")) {
    offered.push_back(source.at("name"));
    if (source.at("keyboardAudio") == true) marked.push_back(source.at("name"));
  }
  EXPECT_EQ(marked, std::vector<std::string>{"USB Audio Analog Stereo"}) << both.at("captureSources");
  for (const char* source : {"Built-in Audio Analog Stereo", "Monitor of USB Keyboard Audio"})
    EXPECT_NE(std::ranges::find(offered, source), offered.end()) << source;

  const std::vector<Json> ports = DevicesJson::endpointsOwnedBy(both, device);
  ASSERT_EQ(ports.size(), 2U);
  EXPECT_NE(ports[0].at("source"), ports[1].at("source"));
  for (const Json& port : ports) EXPECT_NE(port.at("source"), port.at("destination"));
  EXPECT_EQ(DevicesJson::endpointsOwnedBy(devicesJson(CLIProcess::Server::pipewire), device), ports);
}

// Without --server a running jackd is preferred to PipeWire, and PipeWire is taken once jackd is gone; --server
// picks either.
TEST(DevicesOnPipeWire, AJackdBesidePipeWireIsPreferredAndServerPicksEither) {
  const PipeWireTestServer pipeWire;
  JackTestServer jackd;
  const Json jackRoute = {"system:playback_1", "system:playback_2"};
  struct Case {
    CLIProcess::Server asked;
    std::string server;
    Json outputs;
  };
  for (const Case& expected : {Case{CLIProcess::Server::automatic, "JACK", jackRoute},
                               Case{CLIProcess::Server::jack, "JACK", jackRoute},
                               Case{CLIProcess::Server::pipewire, "PipeWire 0.3.", builtInSpeakers}}) {
    const Json devices = devicesJson(expected.asked, jackd.name());
    SCOPED_TRACE(devices.dump());
    EXPECT_EQ(devices.at("server").get<std::string>().rfind(expected.server, 0), 0U);
    EXPECT_EQ(devices.at("route").at("outputs"), expected.outputs);
  }

  jackd.stop();
  const Json alone = devicesJson(CLIProcess::Server::automatic, jackd.name());
  EXPECT_EQ(alone.at("server").get<std::string>().rfind("PipeWire 0.3.", 0), 0U) << alone.dump();
  EXPECT_EQ(alone.at("route").at("outputs"), builtInSpeakers);
}

} // namespace zemtrio
