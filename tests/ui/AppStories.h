#pragma once

#include "LiveWindow.h"
#include "loops/LooperTransportState.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace zemtrio {

// Stories of the app on a real server, told the same on every server. `play(status, note)` plays a message on the
// test keyboard at once and says whether it left; a server may run a new connection only from a later cycle, so the
// first note is played again until it arrives.
namespace AppStories {

// The keyboard is found (the Loop button comes with it) and plays C, E and G: the window names C.
template <typename Play>
void keyboardPlaysCEAndG(LiveApp& app, LiveWindow& live, Play play, const std::string& screenshot) {
  constexpr std::array<std::uint8_t, 3> notes = {60, 64, 67};
  AppModel& model = app.model();
  ASSERT_TRUE(QTest::qWaitFor([&] { return live.shown("loopButton") != nullptr; }, LiveWindow::patience));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return play(std::uint8_t{0x90}, notes[0]) &&
               QTest::qWaitFor([&] { return model.externalHeldMIDIs().contains(notes[0]); }, 500);
      },
      LiveWindow::patience));
  for (const std::uint8_t note : {notes[1], notes[2]}) ASSERT_TRUE(play(std::uint8_t{0x90}, note));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QQuickItem* name = live.shown("chordName");
        return name != nullptr && name->property("text").toString() == "C";
      },
      LiveWindow::patience));
  EXPECT_TRUE(live.screenshot(screenshot));
  for (const std::uint8_t note : notes) EXPECT_TRUE(play(std::uint8_t{0x80}, note));
}

// Where a take's server puts things, as the route names them.
struct TakeOnAServer {
  std::string keyboard;     // the keyboard's device name
  std::string speaker;      // one of the speakers' playback ports
  std::string recorderPort; // the input of the recorder joined to our output
  std::string screenshot;
};

// With only the server's own capture ports and a keyboard without USB audio, the looper records MIDI only and
// never asks about the keyboard's loop-back; a recorder another program joins to our output while the take runs
// (`joinRecorder()`, true once joined) leaves it running to its end.
template <typename Play, typename Join>
void aTakeGoesOnWhileARecorderJoins(LiveApp& app, LiveWindow& live, const TakeOnAServer& server, Play play,
                                    Join joinRecorder) {
  AppModel& model = app.model();
  ASSERT_TRUE(QTest::qWaitFor([&] { return live.shown("loopButton") != nullptr; }, LiveWindow::patience));
  const auto phase = [&] { return model.looper().transport().phase; };
  const auto panel = [&] { return live.looper.panel(); };
  const auto route = [&] { return model.audio().routeDescription(); };

  live.looper.setCountInEnabled(false);
  // Our outputs reach the speakers, and the keyboard is known (what its audio would be was looked for then).
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return route().find(server.speaker) != std::string::npos && model.midi().connectedDevice() &&
               model.midi().connectedDevice()->name == server.keyboard;
      },
      LiveWindow::patience))
      << route();
  QTest::qWait(500);
  EXPECT_EQ(panel().routeCaption, "MIDI ONLY");
  EXPECT_FALSE(panel().usbAudio);
  live.looper.recordTapped();
  QCoreApplication::processEvents();
  EXPECT_FALSE(live.looper.dialogs().loopback);
  ASSERT_TRUE(QTest::qWaitFor([&] { return phase() == LooperTransportState::Phase::armed; }, LiveWindow::patience));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return play(std::uint8_t{0x90}, std::uint8_t{60}) &&
               QTest::qWaitFor([&] { return phase() == LooperTransportState::Phase::recording; }, 500);
      },
      LiveWindow::patience));

  ASSERT_TRUE(joinRecorder());
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return route().find(server.recorderPort) != std::string::npos; }, LiveWindow::patience))
      << route();
  QTest::qWait(500);
  EXPECT_EQ(phase(), LooperTransportState::Phase::recording);
  ASSERT_TRUE(play(std::uint8_t{0x80}, std::uint8_t{60}));
  ASSERT_TRUE(play(std::uint8_t{0x90}, std::uint8_t{67}));
  ASSERT_TRUE(play(std::uint8_t{0x80}, std::uint8_t{67}));
  QTest::qWait(300);
  live.looper.recordTapped();
  ASSERT_TRUE(QTest::qWaitFor([&] { return phase() == LooperTransportState::Phase::playing; }, LiveWindow::patience));
  ASSERT_TRUE(model.looper().currentLoop());
  const SavedLoop& loop = *model.looper().currentLoop();
  ASSERT_EQ(loop.layers.size(), 1U);
  EXPECT_GE(loop.layers[0].events.size(), 4U) << "the notes played after the recorder joined are in the take";
  EXPECT_EQ(loop.layers[0].events.back().data1, 67);
  EXPECT_FALSE(loop.audioStems && !loop.audioStems->empty());
  live.looper.playPauseTapped();
  EXPECT_TRUE(live.screenshot(server.screenshot));
}

} // namespace AppStories

} // namespace zemtrio
