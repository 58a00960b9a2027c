// The app on a real server (jackd's dummy driver, or a private headless PipeWire, through JACK): a keyboard client
// whose ports look like a bridged device's plays into the window's model as a USB keyboard would; a take goes on
// while other programs join our ports, and the server's own capture ports are never taken for the keyboard's sound.

#include "ui/LiveApp.h"
#include "ui/LooperBridge.h"
#include "ui/ModelBridge.h"

#include "platform/sim/SimulatedBackend.h"
#include "store/StoreFiles.h"

#include "JackRecorder.h"
#include "platform/TemporaryDirectory.h"
#include "platform/jack/JackProbeClient.h"
#include "platform/jack/JackTestServer.h"
#include "platform/jack/UniqueClientName.h"
#include "platform/runtime/HostClock.h"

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
  options.backend.server = AudioServer::jack;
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
  JackProbeClient keyboard(server.name(), uniqueKeyboardName(), MIDIPortLook::keyboard);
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
  JackProbeClient keyboard(server.name(), uniqueKeyboardName(), MIDIPortLook::keyboard);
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
            QString::fromStdString(keyboard.midiOutPort() + " · " + keyboard.midiInPort()));
  EXPECT_EQ(sheet().value("connectedPorts").toString(),
            QString::fromStdString(keyboard.midiOutPort() + " · " + keyboard.midiInPort()));
  EXPECT_FALSE(sheet().value("autoConnectAudioPorts").toBool());

  live.bridge.setAutoConnectAudioPorts(true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return route() == speakers[0] + ", " + speakers[1]; }, patience)) << route();
  EXPECT_TRUE(sheet().value("autoConnectAudioPorts").toBool());
  EXPECT_TRUE(StoreFiles(store.path(), std::filesystem::temp_directory_path()).loadSettings().value.autoConnectAudioPorts);
  const QDir folder(QString::fromUtf8(ZEMTRIO_SCREENSHOT_DIR));
  folder.mkpath(".");
  EXPECT_TRUE(live.window->grabWindow().save(folder.filePath("jack-settings-connect-and-ports.png")));
}

// With only the server's own capture ports (a laptop's microphone) and a keyboard without USB audio, the looper
// records MIDI only and never asks about the keyboard's loop-back; a recorder another program joins to our output
// while the take runs leaves it running to its end.
TEST(AppOnJackTest, ATakeGoesOnWhileARecorderJoinsOurOutputAndTheMicrophoneIsNeverRecorded) {
  JackTestServer server;
  JackRecorder keyboard(server.name(), uniqueKeyboardName(), 30, JackRecorder::Ports::recordAndPlay,
                        MIDIPortLook::keyboard);
  JackProbeClient recorder(server.name(), uniqueClientName("recorder"));
  TemporaryDirectory store;
  LiveApp app(optionsFor(server.name(), store));
  LiveWindow live(app.model());
  ASSERT_TRUE(QTest::qWaitFor([&] { return live.shown("loopButton") != nullptr; }, patience));
  const auto phase = [&] { return app.model().looper().transport().phase; };
  const auto panel = [&] { return live.looper.panel(); };
  const auto play = [&](std::uint8_t status, std::uint8_t note) {
    const std::size_t before = keyboard.playedCount();
    keyboard.play(
        {{0, {status, note, status == 0x90 ? std::uint8_t{90} : std::uint8_t{0}}, HostClock().nowHostTime()}});
    return QTest::qWaitFor([&] { return keyboard.playedCount() > before; }, patience);
  };

  live.looper.setCountIn(false);
  // Our outputs reach the speakers, and the keyboard is known (what its audio would be was looked for then).
  const std::vector<std::string> speakers = physicalPlaybackPorts(recorder.client());
  ASSERT_FALSE(speakers.empty());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return app.model().audio().routeDescription().find(speakers[0]) != std::string::npos &&
               app.model().midi().connectedDevice() && app.model().midi().connectedDevice()->name == keyboard.name();
      },
      patience))
      << app.model().audio().routeDescription();
  QTest::qWait(500);
  EXPECT_EQ(panel().value("routeCaption").toString(), "MIDI ONLY");
  EXPECT_FALSE(panel().value("usbAudio").toBool());
  live.looper.recordTapped();
  EXPECT_FALSE(live.looper.dialogs().value("loopback").toBool());
  ASSERT_TRUE(QTest::qWaitFor([&] { return phase() == LooperTransportState::Phase::armed; }, patience));
  // The first note again until it arrives: a server may run a new connection only from a later cycle.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return play(0x90, 60) &&
               QTest::qWaitFor([&] { return phase() == LooperTransportState::Phase::recording; }, 500);
      },
      patience));

  ASSERT_TRUE(recorder.connect("Zemtrio:out_1", recorder.port("audio_in")));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return app.model().audio().routeDescription().find(recorder.port("audio_in")) != std::string::npos; },
      patience))
      << app.model().audio().routeDescription();
  QTest::qWait(500);
  EXPECT_EQ(phase(), LooperTransportState::Phase::recording);
  ASSERT_TRUE(play(0x80, 60));
  ASSERT_TRUE(play(0x90, 67));
  ASSERT_TRUE(play(0x80, 67));
  QTest::qWait(300);
  live.looper.recordTapped();
  ASSERT_TRUE(QTest::qWaitFor([&] { return phase() == LooperTransportState::Phase::playing; }, patience));
  ASSERT_TRUE(app.model().looper().currentLoop());
  const SavedLoop& loop = *app.model().looper().currentLoop();
  ASSERT_EQ(loop.layers.size(), 1U);
  EXPECT_GE(loop.layers[0].events.size(), 4U) << "the notes played after the recorder joined are in the take";
  EXPECT_EQ(loop.layers[0].events.back().data1, 67);
  EXPECT_FALSE(loop.audioStems && !loop.audioStems->empty());
  const QDir folder(QString::fromUtf8(ZEMTRIO_SCREENSHOT_DIR));
  folder.mkpath(".");
  live.looper.playPauseTapped();
  EXPECT_TRUE(live.window->grabWindow().save(folder.filePath("jack-take-with-a-recorder-midi-only.png")));
}

TEST(AppOnJackTest, WithoutAServerTheWindowSaysWhereItsSoundGoes) {
  TemporaryDirectory store;
  LiveApp app(optionsFor(uniqueClientName("no-server"), store));
  LiveWindow live(app.model());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QQuickItem* warning = live.shown("routeWarning");
        return warning != nullptr && warning->property("text").toString() == SimulatedBackend::noJackServerRouteName;
      },
      patience));
}

} // namespace zemtrio
