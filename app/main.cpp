// The Zemtrio app: the application model on the live platform, drawn by the QML module "Zemtrio" in one window.

#include "ui/LiveApp.h"
#include "ui/LooperBridge.h"
#include "ui/ModelBridge.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QThreadPool>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdlib>
#include <iostream>

Q_IMPORT_QML_PLUGIN(ZemtrioPlugin)

namespace {

// Qt's raster painting spreads large fills over the global thread pool, which keeps a thread per core for 30 s
// after the frame it helped with: a window at rest needs none of them, and one being drawn keeps them.
constexpr int poolThreadIdleMilliseconds = 2000;

bool hasDisplay() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

} // namespace

int main(int argc, char** argv) {
  using namespace zemtrio;
  if (!hasDisplay()) {
    std::cerr << "zemtrio: no display to open the window on (run it in a desktop session, or under xvfb-run); "
                 "try the command-line companion instead: zemtrio-cli chord C4 E4 G4\n";
    return 1;
  }
  QGuiApplication application(argc, argv);
  QGuiApplication::setApplicationName("Zemtrio");
  // Wayland compositors match the window to its desktop entry (and its icon) by this name.
  QGuiApplication::setDesktopFileName(ZEMTRIO_APP_ID);
  QQuickStyle::setStyle("Basic");
  QThreadPool::globalInstance()->setExpiryTimeout(poolThreadIdleMilliseconds);

  LiveApp app(LiveApp::Options{});
  ModelBridge bridge(app.model());
  LooperBridge looper(app.model());
  QQmlApplicationEngine engine;
  bridge.installIn(engine);
  looper.installIn(engine);
  QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &application,
                   [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
  engine.load(QUrl("qrc:/Zemtrio/Main.qml"));
  app.model().start();
  // Quitting stops everything that sounds; the store keeps what was saved.
  QObject::connect(&application, &QGuiApplication::aboutToQuit, [&app] { app.model().sceneBecameInactive(); });
  return QGuiApplication::exec();
}
