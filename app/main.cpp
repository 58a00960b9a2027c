// The Zemtrio app: the application model over JACK (or, without a server, the simulated backend, whose route says
// so), drawn by the QML module "Zemtrio" in one window.

#include "app/QtMainExecutor.h"
#include "model/AppModel.h"
#include "platform/host/OpenBackend.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/QueueLabel.h"
#include "platform/runtime/SerialQueue.h"
#include "playback/EngineSamples.h"
#include "sound/SampleResources.h"
#include "ui/ModelBridge.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdlib>
#include <iostream>

Q_IMPORT_QML_PLUGIN(ZemtrioPlugin)

namespace {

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
  QQuickStyle::setStyle("Basic");

  QtMainExecutor main;
  SerialQueue midiState{QueueLabel::midiState};
  SerialQueue progression{QueueLabel::progression};
  SerialQueue progressionMIDI{QueueLabel::progressionMIDI};
  SerialQueue ukulelePreview{QueueLabel::ukulelePreview};
  SerialQueue store{QueueLabel::applicationIdentifier + ".store"};
  HostClock clock;
  const std::shared_ptr<Backend> backend = openBackend(main);
  const std::shared_ptr<AppModel> model =
      AppModel::make(AppEnvironment{*backend, EngineSamples::fromFolder(SampleResources::directory()), main, midiState,
                                    progression, progressionMIDI, ukulelePreview, store, clock, std::nullopt,
                                    std::filesystem::temp_directory_path(), std::nullopt});

  ModelBridge bridge(*model);
  QQmlApplicationEngine engine;
  bridge.installIn(engine);
  QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &application,
                   [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
  engine.load(QUrl("qrc:/Zemtrio/Main.qml"));
  model->start();
  // Quitting stops everything that sounds; the store keeps what was saved.
  QObject::connect(&application, &QGuiApplication::aboutToQuit, [&model] { model->sceneBecameInactive(); });
  return QGuiApplication::exec();
}
