#include "platform/host/ReconnectingBackend.h"
#include "platform/runtime/ManualExecutor.h"
#include "platform/sim/SimulatedAudioDevice.h"
#include "platform/sim/SimulatedBackend.h"
#include "platform/sim/SimulatedMIDIPlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

// A server's backend, or the stand-in's, on the virtual clock: no output thread, and a server that the test
// stops.
class FakeBackend final : public Backend {
public:
  FakeBackend(VirtualClock& clock, Executor& events, bool simulated, const std::string& route)
      : device_(clock, events, {48000, 2}, AudioRoute{{route}, {}}),
        midi_(std::make_shared<SimulatedMIDIPlatform>(clock, events, events)), simulated_(simulated) {}

  AudioGraph& audio() noexcept override { return device_.graph(); }
  MIDIPlatform& midi() noexcept override { return *midi_; }
  bool isSimulated() const noexcept override { return simulated_; }
  bool lostItsServer() const noexcept override { return lost_; }
  void setConnectsPorts(bool connects) override { connectsPorts = connects; }
  void setKeyboardAudio(const KeyboardAudioChoice& choice, const std::optional<KeyboardIdentity>&) override {
    keyboardAudio = choice;
  }

  SimulatedMIDIPlatform& devices() noexcept { return *midi_; }
  // As opened, then as last asked.
  bool connectsPorts = false;
  KeyboardAudioChoice keyboardAudio;
  void loseServer() noexcept { lost_ = true; }

private:
  SimulatedAudioDevice device_;
  std::shared_ptr<SimulatedMIDIPlatform> midi_;
  bool simulated_;
  std::atomic<bool> lost_{false};
};

constexpr const char* serverRoute = "system:playback_1, system:playback_2";

struct ReconnectingBackendTest : testing::Test {
  VirtualClock clock{10};
  ManualExecutor events{clock};
  ManualExecutor watcher{clock};

  // The JACK server as the opener finds it.
  bool serverRunning = false;
  bool moduleMissing = false;
  int opens = 0;
  bool connectPorts = true;
  std::vector<std::weak_ptr<FakeBackend>> servers; // every server backend opened, not kept alive by the test
  std::vector<std::string> sourcesAtNotification;
  int notifications = 0;
  std::unique_ptr<ReconnectingBackend> backend;

  void start() {
    backend = std::make_unique<ReconnectingBackend>(
        events, watcher,
        [this](bool joinPorts) -> ReconnectingBackend::Opened {
          ++opens;
          if (moduleMissing) return {nullptr, SimulatedBackend::noJackRouteName};
          if (!serverRunning) return {nullptr, SimulatedBackend::routeName};
          auto server = std::make_shared<FakeBackend>(clock, events, false, serverRoute);
          server->connectsPorts = joinPorts;
          server->devices().plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
          servers.push_back(server);
          return {server, {}};
        },
        [this](const std::string& route) { return std::make_shared<FakeBackend>(clock, events, true, route); },
        connectPorts);
    backend->midi().setNotificationHandler([this] {
      ++notifications;
      sourcesAtNotification.clear();
      for (const MIDIEndpoint& source : backend->midi().sources()) sourcesAtNotification.push_back(source.ownerName);
    });
  }

  void serverStops() {
    serverRunning = false;
    for (const auto& server : servers)
      if (const auto alive = server.lock()) alive->loseServer();
  }

  // Up to and including the next watch (the first comes one interval after the start).
  void nextWatch() { clock.advance(ReconnectingBackend::watchInterval); }

  std::string route() const { return backend->audio().route().description(); }

  // Whether the server backend opened `index`-th (and still open) joins the system's ports.
  bool joinsPorts(std::size_t index) const {
    const std::shared_ptr<FakeBackend> server = servers.at(index).lock();
    return server != nullptr && server->connectsPorts;
  }
};

} // namespace

// The setting to join the system's ports reaches the server's backend at once, and every one opened after it.
TEST_F(ReconnectingBackendTest, JoiningTheSystemsPortsIsAskedOfTheServerNowAndOfEveryLaterOne) {
  serverRunning = true;
  connectPorts = false;
  start();
  ASSERT_EQ(servers.size(), 1U);
  ASSERT_FALSE(servers[0].expired());
  EXPECT_FALSE(joinsPorts(0));
  backend->setConnectsPorts(true);
  EXPECT_TRUE(joinsPorts(0));
  serverStops();
  nextWatch();
  serverRunning = true;
  nextWatch();
  ASSERT_EQ(servers.size(), 2U);
  EXPECT_TRUE(joinsPorts(1));
  backend->setConnectsPorts(false);
  serverStops();
  nextWatch();
  serverRunning = true;
  nextWatch();
  ASSERT_EQ(servers.size(), 3U);
  EXPECT_FALSE(joinsPorts(2));
}

TEST_F(ReconnectingBackendTest, WithoutAServerItIsSimulatedUntilOneStarts) {
  start();
  EXPECT_TRUE(backend->isSimulated());
  EXPECT_EQ(route(), SimulatedBackend::routeName);
  EXPECT_TRUE(backend->midi().sources().empty());
  EXPECT_EQ(opens, 1);

  // Looked for at every interval, and a failed look is no reason to stop.
  nextWatch();
  moduleMissing = true;
  nextWatch();
  moduleMissing = false;
  nextWatch();
  EXPECT_EQ(opens, 4);
  EXPECT_TRUE(backend->isSimulated());
  EXPECT_EQ(notifications, 0);

  serverRunning = true;
  clock.advance(ReconnectingBackend::watchInterval * 0.9);
  EXPECT_TRUE(backend->isSimulated());
  clock.advance(ReconnectingBackend::watchInterval * 0.1);
  EXPECT_FALSE(backend->isSimulated());
  EXPECT_EQ(route(), serverRoute);
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(sourcesAtNotification, (std::vector<std::string>{"Yamaha P-125"}));

  // A server in use is not opened again.
  clock.advance(ReconnectingBackend::watchInterval * 5);
  EXPECT_EQ(opens, 5);
  EXPECT_EQ(servers.size(), 1U);
}

TEST_F(ReconnectingBackendTest, ALostServerGivesWayToTheSimulatedBackendUntilItIsBack) {
  serverRunning = true;
  start();
  EXPECT_FALSE(backend->isSimulated());
  EXPECT_EQ(route(), serverRoute);
  ASSERT_EQ(backend->midi().destinations().size(), 1U);
  const MIDIEndpointRef firstDestination = backend->midi().destinations()[0].ref;

  serverStops();
  nextWatch();
  EXPECT_TRUE(backend->isSimulated());
  EXPECT_EQ(route(), SimulatedBackend::serverStoppedRouteName);
  EXPECT_EQ(notifications, 1);
  EXPECT_TRUE(sourcesAtNotification.empty());
  nextWatch();
  EXPECT_TRUE(backend->isSimulated());
  EXPECT_EQ(opens, 3);

  serverRunning = true;
  nextWatch();
  EXPECT_FALSE(backend->isSimulated());
  EXPECT_EQ(route(), serverRoute);
  EXPECT_EQ(notifications, 2);
  EXPECT_EQ(sourcesAtNotification, (std::vector<std::string>{"Yamaha P-125"}));
  // The same keyboard on the new server: the old server's reference does not reach it.
  ASSERT_EQ(backend->midi().destinations().size(), 1U);
  const MIDIEndpointRef destination = backend->midi().destinations()[0].ref;
  EXPECT_NE(destination, firstDestination);
  EXPECT_FALSE(backend->midi().send(firstDestination, {{0, {0x90, 60, 100}}}));
  EXPECT_TRUE(backend->midi().send(destination, {{0, {0x90, 60, 100}}}));
}

// A server that is there again at once (it dropped our client to change its rate, say) is opened again at the same
// watch, without the stand-in between; the keyboard's audio asked for reaches the new backend.
TEST_F(ReconnectingBackendTest, AServerBackAtOnceIsOpenedAgainAtTheSameWatch) {
  serverRunning = true;
  start();
  const KeyboardAudioChoice picked{KeyboardAudioChoice::Mode::source, "USB Keyboard Audio"};
  backend->setKeyboardAudio(picked, std::nullopt);
  serverStops();
  serverRunning = true;
  nextWatch();
  EXPECT_FALSE(backend->isSimulated());
  ASSERT_EQ(servers.size(), 2U);
  EXPECT_TRUE(servers[0].expired());
  EXPECT_EQ(notifications, 1);
  const std::shared_ptr<FakeBackend> reopened = servers[1].lock();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->keyboardAudio.source, picked.source);
}

// The engine listening to the graph is told to build on the new one at each switch, and hears the new one's
// route changes.
TEST_F(ReconnectingBackendTest, TheAudioHandlerFollowsTheGraphAndHearsAResetAtEachSwitch) {
  start();
  std::vector<std::pair<AudioNotification, const AudioGraph*>> heard;
  backend->setAudioNotificationHandler(
      [&](AudioNotification notification) { heard.emplace_back(notification, &backend->audio()); });
  clock.advance(0);
  EXPECT_TRUE(heard.empty());

  serverRunning = true;
  nextWatch();
  const AudioGraph* serverGraph = &backend->audio();
  ASSERT_EQ(heard.size(), 1U);
  EXPECT_EQ(heard[0], std::make_pair(AudioNotification::reset, serverGraph));

  backend->audio().updateRoute(AudioRoute{{"listener:audio_in"}, {}});
  clock.advance(0);
  ASSERT_EQ(heard.size(), 2U);
  EXPECT_EQ(heard[1].first, AudioNotification::connectionsChanged);

  serverStops();
  nextWatch();
  ASSERT_EQ(heard.size(), 3U);
  EXPECT_EQ(heard[2].first, AudioNotification::reset);
  EXPECT_NE(heard[2].second, serverGraph);
}

// Libraries installed while the program runs are found: a missing module is no reason to stop looking.
TEST_F(ReconnectingBackendTest, WithoutTheServersModuleItSaysSoAndKeepsLooking) {
  moduleMissing = true;
  start();
  EXPECT_TRUE(backend->isSimulated());
  EXPECT_EQ(route(), SimulatedBackend::noJackRouteName);
  nextWatch();
  EXPECT_EQ(opens, 2);
  moduleMissing = false;
  serverRunning = true;
  nextWatch();
  EXPECT_EQ(opens, 3);
  EXPECT_FALSE(backend->isSimulated());
  EXPECT_EQ(route(), serverRoute);
  EXPECT_EQ(notifications, 1);
}

TEST_F(ReconnectingBackendTest, GraphsHandedOutStayValidUntilTheBackendGoes) {
  start();
  AudioGraph& simulatedGraph = backend->audio();
  serverRunning = true;
  nextWatch();
  AudioGraph& serverGraph = backend->audio();
  EXPECT_NE(&serverGraph, &simulatedGraph);
  serverStops();
  nextWatch();
  serverRunning = true;
  nextWatch();
  EXPECT_FALSE(backend->isSimulated());
  ASSERT_EQ(servers.size(), 2U);

  // Both graphs still answer; the backends replaced are gone, with their threads.
  EXPECT_EQ(simulatedGraph.route().description(), SimulatedBackend::routeName);
  EXPECT_EQ(serverGraph.route().description(), serverRoute);
  serverGraph.attachPlayer(serverGraph.outputFormat(), serverGraph.mainMixer());
  EXPECT_TRUE(servers[0].expired());
  EXPECT_FALSE(servers[1].expired());

  // The current one goes with it, and no watch runs afterwards.
  backend.reset();
  EXPECT_TRUE(servers[1].expired());
  const int opened = opens;
  serverStops();
  clock.advance(ReconnectingBackend::watchInterval * 3);
  EXPECT_EQ(opens, opened);
}

} // namespace zemtrio
