// The app on a real server (jackd's dummy driver, or a private headless PipeWire): a keyboard client plays into the
// window's model as a USB keyboard would.

#include "ui/LiveApp.h"
#include "ui/LooperBridge.h"
#include "ui/ModelBridge.h"

#include "platform/sim/SimulatedBackend.h"
#include "store/StoreFiles.h"

#include "platform/TemporaryDirectory.h"
#include "platform/jack/JackProbeClient.h"
#include "platform/jack/JackTestServer.h"
#include "platform/jack/UniqueClientName.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

constexpr int patience = 15'000;

QQuickItem* findShown(QQuickItem* item, const QString& name) {
  if (!item->isVisible()) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = findShown(child, name)) return found;
  return nullptr;
}

LiveApp::Options optionsFor(const std::string& serverName, const TemporaryDirectory& store) {
  LiveApp::Options options;
  options.backend.serverName = serverName;
  options.backend.connectPorts = false;
  options.storeFolder = store.path();
  return options;
}

// The app's window over a live model, started.
struct LiveWindow {
  explicit LiveWindow(AppModel& model) : bridge(model), looper(model) {
    bridge.installIn(engine);
    looper.installIn(engine);
    engine.load(QUrl("qrc:/Zemtrio/Main.qml"));
    if (engine.rootObjects().isEmpty()) throw std::runtime_error("the window's QML did not load");
    window = qobject_cast<QQuickWindow*>(engine.rootObjects().front());
    window->show();
    model.start();
  }
  ~LiveWindow() { window->close(); }
  LiveWindow(const LiveWindow&) = delete;
  LiveWindow& operator=(const LiveWindow&) = delete;

  QQuickItem* shown(const QString& name) const { return findShown(window->contentItem(), name); }

  ModelBridge bridge;
  LooperBridge looper;
  QQmlApplicationEngine engine;
  QQuickWindow* window = nullptr;
};

// The server's physical playback ports (named after the device on PipeWire, "system:" on jackd).
std::vector<std::string> physicalPlaybackPorts(jack_client_t* client) {
  std::vector<std::string> names;
  if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput)) {
    for (const char** port = ports; *port != nullptr; ++port) names.emplace_back(*port);
    jack_free(static_cast<void*>(ports));
  }
  return names;
}

} // namespace

TEST(AppOnJackTest, PlayingCEAndGOnAKeyboardShowsC) {
  constexpr std::array<std::uint8_t, 3> notes = {60, 64, 67};
  JackTestServer server;
  JackProbeClient keyboard(server.name(), uniqueClientName("keyboard"));
  TemporaryDirectory store;
  LiveApp app(optionsFor(server.name(), store));
  LiveWindow live(app.model());

  // The keyboard is found, and the Loop button comes with it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return live.shown("loopButton") != nullptr; }, patience));
  // The first note again until it arrives: a server may run a new connection only from a later cycle.
  const auto play = [&](std::uint8_t status, std::uint8_t note) {
    keyboard.sendMIDI({status, note, status == 0x90 ? std::uint8_t{90} : std::uint8_t{0}}, 0);
    return QTest::qWaitFor([&] { return keyboard.sentMIDI().has_value(); }, patience);
  };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return play(0x90, notes[0]) &&
               QTest::qWaitFor([&] { return app.model().externalHeldMIDIs().contains(notes[0]); }, 500);
      },
      patience));
  for (const std::uint8_t note : {notes[1], notes[2]}) ASSERT_TRUE(play(0x90, note));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QQuickItem* name = live.shown("chordName");
        return name != nullptr && name->property("text").toString() == "C";
      },
      patience));
  const QDir folder(QString::fromUtf8(ZEMTRIO_SCREENSHOT_DIR));
  folder.mkpath(".");
  EXPECT_TRUE(live.window->grabWindow().save(folder.filePath("jack-keyboard-plays-c-e-g.png")));
  for (const std::uint8_t note : notes) EXPECT_TRUE(play(0x80, note));
}

// Connecting to system audio is a stored setting: off, the app leaves its ports to the user's patchbay; turned on in
// the settings, its outputs play on the system's speakers at once. The device picker names the keyboard's ports as
// the server does.
TEST(AppOnJackTest, TheConnectSettingJoinsTheSpeakersAndThePickerShowsTheKeyboardsPorts) {
  JackTestServer server;
  JackProbeClient keyboard(server.name(), uniqueClientName("keyboard"));
  const std::vector<std::string> speakers = physicalPlaybackPorts(keyboard.client());
  ASSERT_GE(speakers.size(), 2U);
  TemporaryDirectory store;
  AppSettings off;
  off.autoConnectAudioPorts = false;
  StoreFiles(store.path(), std::filesystem::temp_directory_path()).saveSettings(off);
  LiveApp app(optionsFor(server.name(), store));
  LiveWindow live(app.model());
  ASSERT_TRUE(QTest::qWaitFor([&] { return live.shown("loopButton") != nullptr; }, patience));
  const auto route = [&] { return app.model().audio().routeDescription(); };
  EXPECT_EQ(route().find(speakers[0]), std::string::npos) << route();

  live.bridge.openSheet("settings");
  const auto sheet = [&] { return live.bridge.sheet(); };
  const auto keyboardEntry = [&] { return sheet().value("devices").toStringList().indexOf(keyboard.name().c_str()); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return keyboardEntry() > 0; }, patience));
  EXPECT_EQ(sheet().value("devicePorts").toStringList().value(keyboardEntry()),
            QString::fromStdString(keyboard.port("midi_out") + " · " + keyboard.port("midi_in")));
  EXPECT_EQ(sheet().value("connectedPorts").toString(),
            QString::fromStdString(keyboard.port("midi_out") + " · " + keyboard.port("midi_in")));
  EXPECT_FALSE(sheet().value("autoConnectAudioPorts").toBool());

  live.bridge.setAutoConnectAudioPorts(true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return route() == speakers[0] + ", " + speakers[1]; }, patience)) << route();
  EXPECT_TRUE(sheet().value("autoConnectAudioPorts").toBool());
  EXPECT_TRUE(StoreFiles(store.path(), std::filesystem::temp_directory_path()).loadSettings().value.autoConnectAudioPorts);
  const QDir folder(QString::fromUtf8(ZEMTRIO_SCREENSHOT_DIR));
  folder.mkpath(".");
  EXPECT_TRUE(live.window->grabWindow().save(folder.filePath("jack-settings-connect-and-ports.png")));
}

TEST(AppOnJackTest, WithoutAServerTheWindowSaysWhereItsSoundGoes) {
  TemporaryDirectory store;
  LiveApp app(optionsFor(uniqueClientName("no-server"), store));
  LiveWindow live(app.model());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QQuickItem* warning = live.shown("routeWarning");
        return warning != nullptr && warning->property("text").toString() == SimulatedBackend::routeName;
      },
      patience));
}

} // namespace zemtrio
