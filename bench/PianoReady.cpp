// The app from its start to the piano ready to play: the window as the app opens it (LiveApp, its two bridges and
// Main.qml, offscreen), on the JACK server JACK_DEFAULT_SERVER names, with the decoded sample cache XDG_CACHE_HOME
// gives. Prints the milliseconds from the process's start (exec, shared libraries and all) and from main() to the
// window's first frame and to the 88 piano notes playable. app_at_rest (AppAtRest.cpp) runs it on a private dummy
// jackd, once with an empty cache and once with the cache that run left.
// Run: ZEMTRIO_PREFIX=build/x JACK_DEFAULT_SERVER=NAME build/x/bench/piano_ready

#include "ui/LiveApp.h"
#include "ui/LooperBridge.h"
#include "ui/ModelBridge.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>

Q_IMPORT_QML_PLUGIN(ZemtrioPlugin)

namespace {

constexpr int patienceMilliseconds = 15'000;

// Seconds since boot, as the kernel counts a process's start.
double bootSeconds() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// When this process started, in seconds since boot (to the kernel's clock tick, 10 ms): field 22 of
// /proc/self/stat, after the parenthesised command name.
double processStartSeconds() {
  std::ifstream file("/proc/self/stat");
  std::string stat;
  std::getline(file, stat);
  std::size_t at = stat.rfind(')');
  for (int field = 2; field < 22 && at != std::string::npos; ++field) at = stat.find(' ', at + 1);
  if (at == std::string::npos) return bootSeconds();
  return std::stod(stat.substr(at + 1)) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char** argv) {
  using namespace zemtrio;
  const double processStart = processStartSeconds();
  const double mainStart = bootSeconds();
  QGuiApplication application(argc, argv);
  QQuickStyle::setStyle("Basic");

  LiveApp::Options options;
  options.backend.server = AudioServer::jack;
  LiveApp app(options);
  ModelBridge bridge(app.model());
  LooperBridge looper(app.model());
  QQmlApplicationEngine engine;
  bridge.installIn(engine);
  looper.installIn(engine);
  engine.load(QUrl("qrc:/Zemtrio/Main.qml"));
  auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().front());
  if (window == nullptr) {
    std::fprintf(stderr, "the window's QML did not load\n");
    return 1;
  }
  std::optional<double> firstFrame;
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
    if (!firstFrame) firstFrame = bootSeconds();
  });
  window->show();
  app.model().start();

  // Looked at every millisecond until ready: this program measures, it is not the app at rest.
  std::optional<double> ready;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (!app.model().audio().isReady()) return;
    ready = bootSeconds();
    look.stop();
    // The first frame may still be on its way.
    QTimer::singleShot(100, &application, &QCoreApplication::quit);
  });
  look.start(1);
  QTimer::singleShot(patienceMilliseconds, &application, &QCoreApplication::quit);
  QGuiApplication::exec();
  if (!ready) {
    std::fprintf(stderr, "the piano was not ready within %d ms (route: %s)\n", patienceMilliseconds,
                 app.model().audio().routeDescription().c_str());
    return 1;
  }
  const auto since = [](double from, std::optional<double> to) { return to ? (*to - from) * 1e3 : -1.0; };
  std::printf("first frame:  %7.1f ms after the process started, %7.1f ms after main()\n",
              since(processStart, firstFrame), since(mainStart, firstFrame));
  std::printf("piano ready:  %7.1f ms after the process started, %7.1f ms after main()\n", since(processStart, ready),
              since(mainStart, ready));
  return 0;
}
