// Runs of the built zemtrio-cli's devices and monitor commands against a private JACK server (told --server jack),
// with a test client that looks like a keyboard's bridged ports and another that is a program's, and without any
// server.

#include "DevicesJson.h"
#include "platform/WaitUntil.h"
#include "platform/runtime/HostClock.h"

#include "JackProbeClient.h"
#include "JackTestServer.h"
#include "UniqueClientName.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this variable; CliRun reads it to build the child's
// environment.
extern char** environ;

namespace zemtrio {

namespace {

using Json = nlohmann::json;

// One frame at the test server's rate, and JACK's microsecond rounding.
constexpr double oneFrame = 1e9 / JackTestServer::sampleRate + 1000;

// The built zemtrio-cli with its standard output on a pipe, talking to the JACK server named.
class CliRun {
public:
  // Starts the child with posix_spawn after preparing its descriptors, arguments and environment.
  // Only standard output is redirected, so the child's diagnostics still reach the standard error
  // of the test.
  CliRun(const std::string& server, const std::vector<std::string>& arguments) {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy must come before the closes, which take away the descriptor it copies from.
    // Afterwards the child holds the pipe only as its standard output.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    std::vector<std::string> texts{ZEMTRIO_CLI_PATH};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of texts, so texts must not grow or change from here until the
    // spawn. The null pointer after the loop ends the list.
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::string serverSetting = "JACK_DEFAULT_SERVER=" + server;
    std::vector<char*> envp{serverSetting.data()};
    // An inherited setting is left out, so the child sees only the server given here and cannot
    // join one the user is running.
    for (char** variable = environ; *variable != nullptr; ++variable)
      if (std::string(*variable).rfind("JACK_DEFAULT_SERVER=", 0) != 0) envp.push_back(*variable);
    envp.push_back(nullptr);
    const int failed = posix_spawn(&pid_, ZEMTRIO_CLI_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write end. While it stayed open, the pipe would never report
    // its end and line() would wait out its whole timeout after the child had exited.
    close(ends[1]);
    output_ = ends[0];
    if (failed != 0) throw std::runtime_error("cannot start zemtrio-cli");
  }

  // Ends a child that nobody waited for, for example after a failed ASSERT, and reaps it so that
  // no zombie stays behind. After exitCode() pid_ is -1 and this is skipped.
  ~CliRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(output_);
  }
  // A copy would kill the same process and close the same descriptor a second time.
  CliRun(const CliRun&) = delete;
  CliRun& operator=(const CliRun&) = delete;

  // The next line of output without its newline; nothing at the end of the output or after `seconds`.
  std::optional<std::string> line(double seconds = 20) {
    // One deadline covers the whole call, so output that trickles in without a newline cannot
    // extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      // Buffered text comes first: one read may bring several lines, and the rest stays in
      // pending_ for later calls.
      if (const auto end = pending_.find('\n'); end != std::string::npos) {
        std::string found = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return found;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{output_, POLLIN, 0};
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char bytes[4096];
      const ssize_t read = ::read(output_, bytes, sizeof bytes);
      // At the end of the output a last piece without a newline is not returned; it stays in
      // pending_.
      if (read <= 0) return std::nullopt;
      pending_.append(bytes, static_cast<std::size_t>(read));
    }
  }

  // Sends the signal that Ctrl-C gives in a terminal; the child can still finish on its own terms,
  // and exitCode() tells how it did.
  void interrupt() const { kill(pid_, SIGINT); }

  // Waits for the end; -1 when it did not exit normally.
  int exitCode() {
    int status = 0;
    waitpid(pid_, &status, 0);
    // The process is reaped and its number may be used again, so the destructor must not signal
    // it.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string pending_;
};

Json devicesJson(const std::string& server) {
  CliRun devices(server, {"devices", "--json", "--server", "jack"});
  const std::optional<std::string> line = devices.line();
  EXPECT_EQ(devices.exitCode(), 0);
  return line ? Json::parse(*line) : Json();
}

} // namespace

TEST(MidiCommands, WithoutAServerNothingIsListedAndBothCommandsEndWell) {
  const std::string nowhere = "zemtrio-no-server-" + std::to_string(getpid());
  const Json devices = devicesJson(nowhere);
  EXPECT_EQ(devices.at("audioServer"), false);
  EXPECT_TRUE(devices.at("endpoints").empty());
  EXPECT_EQ(devices.at("route").at("description"), "No JACK server is running (sound is discarded)");

  // Standard output carries only data: the diagnostic goes to standard error, with or without --json.
  for (const bool json : {true, false}) {
    std::vector<std::string> arguments = {"monitor", "--seconds", "0.2", "--server", "jack"};
    if (json) arguments.push_back("--json");
    CliRun monitor(nowhere, arguments);
    EXPECT_FALSE(monitor.line()) << json;
    EXPECT_EQ(monitor.exitCode(), 0);
  }
}

TEST(MidiCommands, DevicesListsAKeyboardsPortsWithIdsThatStayTheSame) {
  const JackTestServer server;
  const JackProbeClient keyboard(server.name(), uniqueKeyboardName(), MIDIPortLook::keyboard);
  const Json first = devicesJson(server.name());
  EXPECT_EQ(first.at("audioServer"), true);
  EXPECT_EQ(first.at("route").at("outputs"), Json::array({"system:playback_1", "system:playback_2"}));
  const std::vector<Json> ports = DevicesJson::endpointsOwnedBy(first, keyboard.name());
  ASSERT_EQ(ports.size(), 2U);
  EXPECT_NE(ports[0].at("source"), ports[1].at("source"));
  for (const Json& port : ports) EXPECT_NE(port.at("source"), port.at("destination"));

  // A later run (as after a restart of the app) finds the same ids.
  EXPECT_EQ(DevicesJson::endpointsOwnedBy(devicesJson(server.name()), keyboard.name()), ports);
}

// A monitor program's ports are listed as a device, but the keyboard chosen is the hardware one, even when the
// program's name comes first; with the program alone, none is.
TEST(MidiCommands, DevicesChoosesTheKeyboardAndNeverAProgram) {
  const JackTestServer server;
  const JackProbeClient monitor(server.name(), "A " + uniqueClientName("midi-monitor"));
  const Json alone = devicesJson(server.name());
  ASSERT_EQ(alone.at("devices").size(), 1U);
  EXPECT_EQ(alone.at("devices")[0].at("name"), monitor.name());
  EXPECT_TRUE(alone.at("connectedDevice").is_null());
  EXPECT_EQ(alone.at("connectionMessage"), "No MIDI keyboard");
  EXPECT_TRUE(alone.at("keyboardAudio").is_null());
  EXPECT_TRUE(alone.at("route").at("inputs").empty()) << "the server's capture ports are no keyboard's";

  const JackProbeClient keyboard(server.name(), uniqueKeyboardName(), MIDIPortLook::keyboard);
  const Json both = devicesJson(server.name());
  ASSERT_EQ(both.at("devices").size(), 2U);
  EXPECT_EQ(both.at("devices")[0].at("name"), monitor.name());
  EXPECT_EQ(both.at("devices")[1].at("name"), keyboard.name());
  EXPECT_EQ(both.at("connectedDevice"), both.at("devices")[1].at("id"));
  EXPECT_EQ(both.at("connectionMessage"), keyboard.name() + " connected");
  // Its own sound: the capture source named after it.
  EXPECT_EQ(both.at("keyboardAudio"), keyboard.name());
}

TEST(MidiCommands, MonitorPrintsWhatAKeyboardPlaysUntilInterrupted) {
  const JackTestServer server;
  JackProbeClient keyboard(server.name(), uniqueKeyboardName(), MIDIPortLook::keyboard);
  CliRun monitor(server.name(), {"monitor", "--json", "--server", "jack"});
  jack_port_t* keys = jack_port_by_name(keyboard.client(), keyboard.midiOutPort().c_str());
  ASSERT_TRUE(waitUntil([&] { return jack_port_connected(keys) > 0; }, 20));

  keyboard.sendMIDI({0x90, 60, 100}, HostClock().nowHostTime());
  const std::optional<std::string> line = monitor.line();
  ASSERT_TRUE(line);
  const Json message = Json::parse(*line);
  EXPECT_EQ(message.at("status"), 0x90);
  EXPECT_EQ(message.at("data1"), 60);
  EXPECT_EQ(message.at("data2"), 100);
  EXPECT_EQ(message.at("kind"), "noteOn");
  ASSERT_TRUE(keyboard.sentMIDI());
  EXPECT_NEAR(message.at("hostTime").get<double>(), static_cast<double>(keyboard.sentMIDI()->hostTime), oneFrame);

  monitor.interrupt();
  EXPECT_EQ(monitor.exitCode(), 0);
}

} // namespace zemtrio
