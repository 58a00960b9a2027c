#include "platform/host/ReconnectingBackend.h"

#include "platform/host/ServerOpener.h"
#include "platform/runtime/QueueLabel.h"
#include "platform/sim/SimulatedBackend.h"

#include <utility>

namespace zemtrio {

ReconnectingBackend::ReconnectingBackend(Executor& events, Executor& watcher, Opener openServer,
                                         SimulatedMaker simulated, bool connectPorts)
    : openServer_(std::move(openServer)), connectsPorts_(connectPorts), simulated_(std::move(simulated)),
      midi_(events), watcher_(&watcher) {
  start();
}

ReconnectingBackend::ReconnectingBackend(Executor& events, const BackendOptions& options)
    : openServer_(ServerOpener(events, options)), connectsPorts_(options.connectPorts),
      simulated_([&events](const std::string& route) { return std::make_shared<SimulatedBackend>(events, route); }),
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
  use(opened(openServer_(connectsPorts_)));
  watching_ = watcher_->postRepeating({.firstDelay = watchInterval, .interval = watchInterval}, [this] { watch(); });
}

// The server's backend, with the keyboard's audio as asked; else the stand-in that says why there is none.
std::shared_ptr<Backend> ReconnectingBackend::opened(Opened opened) {
  if (!opened.backend) return simulated_(opened.whyNone);
  KeyboardAudioChoice choice;
  std::optional<KeyboardIdentity> keyboard;
  {
    std::lock_guard lock(mutex_);
    choice = keyboardAudio_;
    keyboard = keyboard_;
  }
  opened.backend->setKeyboardAudio(choice, keyboard);
  return opened.backend;
}

// The watcher.
void ReconnectingBackend::watch() {
  const std::shared_ptr<Backend> now = current();
  if (!now->isSimulated() && !now->lostItsServer()) return;
  Opened server = openServer_(connectsPorts_);
  if (server.backend)
    use(opened(std::move(server)));
  else if (!now->isSimulated())
    use(simulated_(SimulatedBackend::serverStoppedRouteName));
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

std::vector<CaptureSource> ReconnectingBackend::captureSources() { return current()->captureSources(); }

void ReconnectingBackend::setKeyboardAudio(const KeyboardAudioChoice& choice,
                                           const std::optional<KeyboardIdentity>& keyboard) {
  std::shared_ptr<Backend> now;
  {
    std::lock_guard lock(mutex_);
    keyboardAudio_ = choice;
    keyboard_ = keyboard;
    now = current_;
  }
  now->setKeyboardAudio(choice, keyboard);
}

std::optional<CaptureSource> ReconnectingBackend::keyboardAudioFor(const KeyboardAudioChoice& choice,
                                                                   const std::optional<KeyboardIdentity>& keyboard) {
  return current()->keyboardAudioFor(choice, keyboard);
}

std::shared_ptr<Backend> ReconnectingBackend::current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

AudioGraph& ReconnectingBackend::audio() noexcept { return current()->audio(); }

bool ReconnectingBackend::isSimulated() const noexcept { return current()->isSimulated(); }

std::string ReconnectingBackend::serverName() const { return current()->serverName(); }

} // namespace zemtrio
