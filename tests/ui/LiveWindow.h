#pragma once

#include "ui/LiveApp.h"
#include "ui/LooperBridge.h"
#include "ui/ModelBridge.h"

#include "platform/TemporaryDirectory.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>

#include <stdexcept>
#include <string>

namespace zemtrio {

// The app's window over a live model (LiveApp on a real server), offscreen, started: what it shows, and the bridges
// through which a person's taps reach the model. The GUI thread.
class LiveWindow {
public:
  // How long the window waits for a server's answer, in milliseconds.
  static constexpr int patience = 15'000;

  // The app's options for a test: the server asked for (jackd's name, or none for PipeWire's), the store in
  // `store`, and the ports left to the stored settings.
  static LiveApp::Options options(AudioServer server, const std::string& jackServer, const TemporaryDirectory& store) {
    LiveApp::Options options;
    options.backend.server = server;
    options.backend.serverName = jackServer;
    options.backend.connectPorts = false;
    options.storeFolder = store.path();
    return options;
  }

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

  // The item of that object name shown now; none when it is hidden or not there.
  QQuickItem* shown(const QString& name) const { return findShown(window->contentItem(), name); }

  // Saves what the window shows as screenshots/NAME.png under the build folder.
  bool screenshot(const std::string& name) const {
    const QDir folder(QString::fromUtf8(ZEMTRIO_SCREENSHOT_DIR));
    folder.mkpath(".");
    return window->grabWindow().save(folder.filePath(QString::fromStdString(name + ".png")));
  }

  ModelBridge bridge;
  LooperBridge looper;
  QQmlApplicationEngine engine;
  QQuickWindow* window = nullptr;

private:
  static QQuickItem* findShown(QQuickItem* item, const QString& name) {
    if (!item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
      if (QQuickItem* found = findShown(child, name)) return found;
    return nullptr;
  }
};

} // namespace zemtrio
