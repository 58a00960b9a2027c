// The app on a private headless PipeWire, natively (LiveApp told PipeWire; no JACK library anywhere): a keyboard
// named as PipeWire's ALSA MIDI bridge names one plays into the window's model as a USB keyboard would; a take goes
// on while a recorder joins our output, and neither the laptop's microphone nor a sink's monitor is taken for the
// keyboard's sound; without PipeWire the window says where its sound goes.

#include "platform/sim/SimulatedBackend.h"

#include "AppStories.h"
#include "LiveWindow.h"
#include "platform/TemporaryDirectory.h"
#include "platform/pipewire/PipeWireProbeClient.h"
#include "platform/pipewire/PipeWireTestServer.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zemtrio {

namespace {

// Plays one message on the keyboard at once; whether it left.
bool play(PipeWireProbeClient& keyboard, std::uint8_t status, std::uint8_t note) {
  keyboard.sendMIDI({status, note, status == 0x90 ? std::uint8_t{90} : std::uint8_t{0}}, 0);
  return QTest::qWaitFor([&] { return keyboard.sentMIDI().has_value(); }, LiveWindow::patience);
}

// The app on the test's PipeWire, and its window.
struct AppOnPipeWireTest : testing::Test {
  PipeWireTestServer server;
  PipeWireProbeClient keyboard{PipeWireProbeIdentity::keyboard("Test Keyboard")};
  TemporaryDirectory store;

  auto player() {
    return [this](std::uint8_t status, std::uint8_t note) { return play(keyboard, status, note); };
  }
};

} // namespace

TEST_F(AppOnPipeWireTest, PlayingCEAndGOnAKeyboardShowsC) {
  LiveApp app(LiveWindow::options(AudioServer::pipewire, {}, store));
  LiveWindow live(app.model());
  AppStories::keyboardPlaysCEAndG(app, live, player(), "pipewire-keyboard-plays-c-e-g");
}

// The server's own capture ports here are the loop-back sink's monitor and a laptop's microphone (a sound card's
// source); the keyboard has no USB audio.
TEST_F(AppOnPipeWireTest, ATakeGoesOnWhileARecorderJoinsOurOutputAndTheMicrophoneIsNeverRecorded) {
  PipeWireProbeClient microphone(PipeWireProbeIdentity::captureSource("Built-in Audio Analog Stereo", 0));
  PipeWireProbeClient recorder(PipeWireProbeIdentity::program("recorder"));
  LiveApp app(LiveWindow::options(AudioServer::pipewire, {}, store));
  LiveWindow live(app.model());
  AppStories::aTakeGoesOnWhileARecorderJoins(app, live,
                                             {keyboard.identity().device, "Built-in Audio Analog Stereo:playback_FL",
                                              recorder.audioInPort(), "pipewire-take-with-a-recorder-midi-only"},
                                             player(), [&] { return recorder.connect("Zemtrio:out_1", recorder.audioInPort()); });
  EXPECT_TRUE(recorder.graph().linkedTo("Zemtrio:in_1").empty()) << "nothing is recorded from the microphone";
}

TEST_F(AppOnPipeWireTest, WithoutPipeWireTheWindowSaysWhereItsSoundGoes) {
  server.stop();
  LiveApp app(LiveWindow::options(AudioServer::pipewire, {}, store));
  LiveWindow live(app.model());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QQuickItem* warning = live.shown("routeWarning");
        return warning != nullptr && warning->property("text").toString() == SimulatedBackend::noPipeWireRouteName;
      },
      LiveWindow::patience));
}

} // namespace zemtrio
