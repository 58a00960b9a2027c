#include "platform/host/ReconnectingBackend.h"

#include "platform/backend/JackModuleEntry.h"
#include "platform/runtime/QueueLabel.h"
#include "platform/runtime/SharedModule.h"
#include "platform/sim/SimulatedBackend.h"

#include <stdexcept>
#include <utility>

namespace zemtrio {

ReconnectingBackend::ReconnectingBackend(Executor& events, Executor& watcher, Opener openServer,
                                         std::function<std::shared_ptr<Backend>(const char* route)> simulated,
                                         bool connectPorts)
    : openServer_(std::move(openServer)), connectsPorts_(connectPorts), simulated_(std::move(simulated)),
      midi_(events), watcher_(&watcher) {
  start();
}

// Loading the module throws when it, or JACK's library, is missing: then no server will ever be found.
ReconnectingBackend::ReconnectingBackend(Executor& events, const BackendOptions& options)
    : openServer_([&events, options](bool connectPorts) {
        const auto open = reinterpret_cast<JackModuleEntry::Function>(
            SharedModule::entry(JackModuleEntry::moduleName, JackModuleEntry::entryName));
        BackendOptions now = options;
        now.connectPorts = connectPorts;
        return open(events, now);
      }),
      connectsPorts_(options.connectPorts),
      simulated_([&events](const char* route) { return std::make_shared<SimulatedBackend>(events, route); }),
      midi_(events), ownWatcher_(std::make_unique<SerialQueue>(QueueLabel::applicationIdentifier + ".backend")),
      watcher_(ownWatcher_.get()) {
  start();
}

// A watch in progress finishes before the backends go.
ReconnectingBackend::~ReconnectingBackend() {
  watching_.cancel();
  ownWatcher_.reset();
}

void ReconnectingBackend::start() {
  std::shared_ptr<Backend> server;
  bool serverMissing = false;
  try {
    server = openServer_(connectsPorts_);
  } catch (const std::runtime_error&) {
    serverMissing = true;
  }
  if (serverMissing) {
    use(simulated_(SimulatedBackend::noJackRouteName));
    return;
  }
  use(server ? server : simulated_(SimulatedBackend::routeName));
  watching_ = watcher_->postRepeating({.firstDelay = watchInterval, .interval = watchInterval}, [this] { watch(); });
}

// The watcher.
void ReconnectingBackend::watch() {
  if (!current()->isSimulated()) {
    if (current()->lostItsServer()) use(simulated_(SimulatedBackend::serverStoppedRouteName));
    return;
  }
  std::shared_ptr<Backend> server;
  try {
    server = openServer_(connectsPorts_);
  } catch (const std::runtime_error&) {
    return;
  }
  if (server) use(std::move(server));
}

// The graph of a backend replaced is kept until this one goes, so that one handed out stays valid (and silent);
// the backend itself, with its threads, goes (here, after the lock: closing a client takes a while). Whoever
// listens to the graph hears a reset from the new one, to build on it.
void ReconnectingBackend::use(std::shared_ptr<Backend> backend) {
  midi_.switchTo(std::shared_ptr<MIDIPlatform>(backend, &backend->midi()));
  std::shared_ptr<Backend> replaced;
  std::lock_guard lock(mutex_);
  AudioGraph& graph = backend->audio();
  graph.setNotificationHandler(audioHandler_);
  if (current_) {
    replacedGraphs_.push_back(current_->audio().shared_from_this());
    graph.notify(AudioNotification::reset);
  }
  replaced = std::exchange(current_, std::move(backend));
}

void ReconnectingBackend::setAudioNotificationHandler(AudioGraph::NotificationHandler handler) {
  std::lock_guard lock(mutex_);
  audioHandler_ = std::move(handler);
  current_->audio().setNotificationHandler(audioHandler_);
}

void ReconnectingBackend::setConnectsPorts(bool connects) {
  connectsPorts_ = connects;
  current()->setConnectsPorts(connects);
}

std::shared_ptr<Backend> ReconnectingBackend::current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

AudioGraph& ReconnectingBackend::audio() noexcept { return current()->audio(); }

bool ReconnectingBackend::isSimulated() const noexcept { return current()->isSimulated(); }

} // namespace zemtrio
