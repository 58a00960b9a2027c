// The keyboard service on a real server (jackd's dummy driver, or a private headless PipeWire, through JACK):
// keyboards that come and go, other programs' ports that are never the keyboard, a server that stops and comes
// back, and `zemtrio-cli listen` naming what a test keyboard plays. Test keyboards look like hardware.

#include "keyboard/MIDIService.h"
#include "platform/host/ReconnectingBackend.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/SerialQueue.h"

#include "CLIProcess.h"
#include "ListenExpectations.h"
#include "platform/WaitUntil.h"
#include "platform/jack/JackProbeClient.h"
#include "platform/jack/JackTestServer.h"
#include "platform/jack/UniqueClientName.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zemtrio {

namespace {

// Plays one message on the keyboard at once and waits until the server took it.
void play(JackProbeClient& keyboard, std::uint8_t status, int note, std::uint8_t velocity) {
  keyboard.sendMIDI({status, static_cast<std::uint8_t>(note), velocity}, 0);
  ASSERT_TRUE(waitUntil([&] { return keyboard.sentMIDI().has_value(); }));
}

// What the service's callbacks saw, from the receive thread and the main queue.
struct Seen {
  std::mutex mutex;
  std::vector<MIDIMessage> messages;
  std::vector<std::optional<std::string>> connections;

  std::size_t messageCount() {
    std::lock_guard lock(mutex);
    return messages.size();
  }
};

struct KeyboardJackTest : testing::Test {
  JackTestServer server;
  HostClock clock;
  SerialQueue events{"app.zemtrio.test-events"};
  SerialQueue main{"app.zemtrio.test-main"};
  SerialQueue stateQueue{"app.zemtrio.midi-state"};
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
  std::shared_ptr<ReconnectingBackend> backend = std::make_shared<ReconnectingBackend>(
      events, BackendOptions{.server = AudioServer::jack, .serverName = server.name()});
  std::shared_ptr<MIDIService> service = MIDIService::make(backend->midi(), main, stateQueue, clock);

  void SetUp() override {
    service->setOnMessage([seen = seen](const MIDIMessage& message) {
      std::lock_guard lock(seen->mutex);
      seen->messages.push_back(message);
    });
    service->setOnConnectionChange([seen = seen](const std::optional<MIDIDevice>& device) {
      std::lock_guard lock(seen->mutex);
      seen->connections.push_back(device ? std::optional(device->name) : std::nullopt);
    });
    service->refreshEndpoints();
  }

  // Runs on the main queue, where the service publishes, and waits for the answer.
  template <typename Read> auto onMain(Read read) {
    std::promise<decltype(read())> answer;
    main.post([&] { answer.set_value(read()); });
    return answer.get_future().get();
  }

  std::optional<std::string> connected() {
    return onMain([&] {
      const auto& device = service->connectedDevice();
      return device ? std::optional(device->name) : std::nullopt;
    });
  }

  bool connectsTo(const std::string& name) {
    return waitUntil([&] { return connected() == name; });
  }

  // Plays the note again until the service hands it on: a server may run a new connection only from a later
  // cycle.
  bool heard(JackProbeClient& keyboard, int note) {
    return waitUntil([&] {
      const std::size_t before = seen->messageCount();
      play(keyboard, 0x90, note, 100);
      return waitUntil([&] { return seen->messageCount() > before; }, 0.5);
    });
  }

  // A task that holds the service when the test lets it go destroys it on its queue: both queues are drained
  // before the backend goes.
  void TearDown() override {
    service.reset();
    for (SerialQueue* queue : {&stateQueue, &main}) {
      std::promise<void> drained;
      queue->post([&] { drained.set_value(); });
      drained.get_future().wait();
    }
  }
};

} // namespace

TEST_F(KeyboardJackTest, AKeyboardPluggedInIsListenedToAndOneUnpluggedIsTold) {
  EXPECT_TRUE(waitUntil([&] { return onMain([&] { return service->connectionMessage(); }) == "No MIDI keyboard"; }));
  auto keyboard = std::make_unique<JackProbeClient>(server.name(), uniqueKeyboardName(), MIDIPortLook::keyboard);
  const std::string name = keyboard->name();
  ASSERT_TRUE(connectsTo(name));
  EXPECT_EQ(onMain([&] { return service->connectionMessage(); }), name + " connected");

  ASSERT_TRUE(heard(*keyboard, 60));
  const std::size_t received = seen->messageCount();
  {
    std::lock_guard lock(seen->mutex);
    EXPECT_EQ(seen->messages.back().status, 0x90);
    EXPECT_EQ(seen->messages.back().data1, 60);
    EXPECT_EQ(seen->messages.back().data2, 100);
  }
  EXPECT_TRUE(waitUntil([&] { return onMain([&] { return service->receivedMessageCount(); }) == received; }));

  keyboard.reset();
  ASSERT_TRUE(waitUntil([&] { return !connected().has_value(); }));
  std::lock_guard lock(seen->mutex);
  EXPECT_EQ(seen->connections, (std::vector<std::optional<std::string>>{name, std::nullopt}));
}

// Another program's MIDI ports (a monitor) are never the keyboard: alone it is not chosen and nothing is sent to it;
// beside it, the keyboard is chosen, whatever their names' order.
TEST_F(KeyboardJackTest, AMonitorProgramIsNeverTheKeyboard) {
  JackProbeClient monitor(server.name(), "A " + uniqueClientName("midi-monitor"));
  ASSERT_TRUE(waitUntil([&] { return onMain([&] { return service->devices().size(); }) == 1; }));
  EXPECT_EQ(connected(), std::nullopt);
  monitor.listenMIDI();
  onMain([&] {
    service->send({{0, 0x90, 60, 100}}, 0);
    service->panic();
    return 0;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(monitor.receivedMIDI().has_value());

  JackProbeClient keyboard(server.name(), uniqueKeyboardName(), MIDIPortLook::keyboard);
  ASSERT_TRUE(connectsTo(keyboard.name()));
  EXPECT_EQ(onMain([&] { return service->devices().size(); }), 2U);
  EXPECT_TRUE(heard(keyboard, 60));
  keyboard.listenMIDI();
  onMain([&] {
    service->send({{0, 0x90, 62, 100}}, 0);
    return 0;
  });
  ASSERT_TRUE(waitUntil([&] { return keyboard.receivedMIDI().has_value(); }));
  EXPECT_EQ(keyboard.receivedBytes(), (std::array<std::uint8_t, 3>{0x90, 62, 100}));
  EXPECT_FALSE(monitor.receivedMIDI().has_value());
}

// The program keeps running through a server restart and finds the keyboard again by itself.
TEST_F(KeyboardJackTest, AServerThatStopsAndComesBackIsFoundAgain) {
  auto keyboard = std::make_unique<JackProbeClient>(server.name(), uniqueKeyboardName(), MIDIPortLook::keyboard);
  ASSERT_TRUE(connectsTo(keyboard->name()));

  keyboard.reset();
  server.stop();
  ASSERT_TRUE(waitUntil([&] { return backend->isSimulated() && !connected().has_value(); }));
  EXPECT_TRUE(onMain([&] { return service->devices().empty(); }));
  onMain([&] {
    service->send({{0, 0x90, 60, 100}}, 0);
    service->panic();
    return 0;
  });

  server.restart();
  ASSERT_TRUE(waitUntil([&] { return !backend->isSimulated(); }));
  keyboard = std::make_unique<JackProbeClient>(server.name(), uniqueKeyboardName(), MIDIPortLook::keyboard);
  ASSERT_TRUE(connectsTo(keyboard->name()));
  EXPECT_TRUE(heard(*keyboard, 64));
}

TEST_F(KeyboardJackTest, ListenNamesTheChordPlayedAndClearsItThreeSecondsAfterTheRelease) {
  JackProbeClient monitor(server.name(), uniqueClientName("midi-monitor"));
  JackProbeClient keyboard(server.name(), uniqueKeyboardName(), MIDIPortLook::keyboard);
  CLIProcess listen(server.name(), {"listen", "--json"});
  ASSERT_TRUE(listen.connectedTo(keyboard.name()));
  ListenExpectations::namesCAndClearsItThreeSecondsAfterTheRelease(listen, [&](std::uint8_t status, int note) {
    play(keyboard, status, note, status == 0x90 ? std::uint8_t{100} : std::uint8_t{0});
    return keyboard.sentMIDI() ? keyboard.sentMIDI()->hostTime : 0;
  });
}

} // namespace zemtrio
