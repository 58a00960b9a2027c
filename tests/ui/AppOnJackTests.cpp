// The app on a real server (jackd's dummy driver, or a private headless PipeWire): a keyboard client plays into the
// window's model as a USB keyboard would.

#include "ui/LiveApp.h"
#include "ui/LooperBridge.h"
#include "ui/ModelBridge.h"

#include "platform/sim/SimulatedBackend.h"

#include "platform/TemporaryDirectory.h"
#include "platform/jack/JackProbeClient.h"
#include "platform/jack/JackTestServer.h"
#include "platform/jack/UniqueClientName.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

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
