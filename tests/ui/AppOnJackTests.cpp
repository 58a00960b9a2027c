// The app on a real server (jackd's dummy driver, or a private headless PipeWire, through JACK): a keyboard client
// whose ports look like a bridged device's plays into the window's model as a USB keyboard would; a take goes on
// while other programs join our ports, and the server's own capture ports are never taken for the keyboard's sound.

#include "platform/sim/SimulatedBackend.h"
#include "store/StoreFiles.h"

#include "AppStories.h"
#include "JackRecorder.h"
#include "LiveWindow.h"
#include "platform/TemporaryDirectory.h"
#include "platform/jack/JackProbeClient.h"
#include "platform/jack/JackTestServer.h"
#include "platform/jack/UniqueClientName.h"
#include "platform/runtime/HostClock.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

constexpr int patience = LiveWindow::patience;

LiveApp::Options optionsFor(const std::string& serverName, const TemporaryDirectory& store) {
  return LiveWindow::options(AudioServer::jack, serverName, store);
}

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
  JackTestServer server;
  JackProbeClient keyboard(server.name(), uniqueKeyboardName(), MIDIPortLook::keyboard);
  TemporaryDirectory store;
  LiveApp app(optionsFor(server.name(), store));
  LiveWindow live(app.model());
  const auto play = [&](std::uint8_t status, std::uint8_t note) {
    keyboard.sendMIDI({status, note, status == 0x90 ? std::uint8_t{90} : std::uint8_t{0}}, 0);
    return QTest::qWaitFor([&] { return keyboard.sentMIDI().has_value(); }, patience);
  };
  AppStories::keyboardPlaysCEAndG(app, live, play, "jack-keyboard-plays-c-e-g");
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

  live.bridge.setPresentedSheet("settings");
  const auto settings = [&] { return live.bridge.settings(); };
  const auto keyboardEntry = [&]() -> const MIDIDeviceRow* {
    const std::vector<MIDIDeviceRow>& devices = live.bridge.midiDevices()->rows();
    const auto found = std::ranges::find(devices, QString::fromStdString(keyboard.name()), &MIDIDeviceRow::name);
    return found == devices.end() ? nullptr : &*found;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return keyboardEntry() != nullptr; }, patience));
  EXPECT_EQ(keyboardEntry()->ports, QString::fromStdString(keyboard.midiOutPort() + " · " + keyboard.midiInPort()));
  EXPECT_EQ(settings().connectedPorts, QString::fromStdString(keyboard.midiOutPort() + " · " + keyboard.midiInPort()));
  EXPECT_FALSE(settings().autoConnectAudioPorts);

  live.bridge.setAutoConnectAudioPorts(true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return route() == speakers[0] + ", " + speakers[1]; }, patience)) << route();
  QCoreApplication::processEvents();
  EXPECT_TRUE(settings().autoConnectAudioPorts);
  EXPECT_TRUE(StoreFiles(store.path(), std::filesystem::temp_directory_path()).loadSettings().value.autoConnectAudioPorts);
  EXPECT_TRUE(live.screenshot("jack-settings-connect-and-ports"));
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
  const auto play = [&](std::uint8_t status, std::uint8_t note) {
    const std::size_t before = keyboard.playedCount();
    keyboard.play(
        {{0, {status, note, status == 0x90 ? std::uint8_t{90} : std::uint8_t{0}}, HostClock().nowHostTime()}});
    return QTest::qWaitFor([&] { return keyboard.playedCount() > before; }, patience);
  };
  const std::vector<std::string> speakers = physicalPlaybackPorts(recorder.client());
  ASSERT_FALSE(speakers.empty());
  AppStories::aTakeGoesOnWhileARecorderJoins(
      app, live, {keyboard.name(), speakers[0], recorder.port("audio_in"), "jack-take-with-a-recorder-midi-only"}, play,
      [&] { return recorder.connect("Zemtrio:out_1", recorder.port("audio_in")); });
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
