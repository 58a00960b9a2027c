#include "platform/pipewire/PipeWireLoop.h"

#include "platform/pipewire/PipeWireCalls.h"

#include "platform/runtime/HostClock.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace zemtrio {

namespace {

// The program writes no log, and a missing server is an expected answer, not an error to print; a user who sets
// PIPEWIRE_DEBUG still gets PipeWire's own.
void initializePipeWire() {
  static std::once_flag once;
  std::call_once(once, [] {
    pw_init(nullptr, nullptr);
    if (std::getenv("PIPEWIRE_DEBUG") == nullptr) pw_log_set_level(SPA_LOG_LEVEL_NONE);
  });
}

timespec deadlineAfter(pw_thread_loop* loop, double seconds) {
  timespec deadline{};
  pw_thread_loop_get_time(loop, &deadline, static_cast<std::int64_t>(seconds * SPA_NSEC_PER_SEC));
  return deadline;
}

} // namespace

std::unique_ptr<PipeWireLoop> PipeWireLoop::connect() {
  initializePipeWire();
  std::unique_ptr<PipeWireLoop> connection(new PipeWireLoop());
  if (!connection->start()) return nullptr;
  return connection;
}

// The loop thread runs only once the core is connected: nothing calls back before the listener is in place.
bool PipeWireLoop::start() {
  thread_ = pw_thread_loop_new("zemtrio-pipewire", nullptr);
  if (thread_ == nullptr) return false;
  context_ = pw_context_new(loop(), nullptr, 0);
  if (context_ == nullptr) return false;
  core_ = pw_context_connect(context_, nullptr, 0);
  if (core_ == nullptr) return false;
  coreEvents_.version = PW_VERSION_CORE_EVENTS;
  coreEvents_.info = coreInfo;
  coreEvents_.done = coreDone;
  coreEvents_.error = coreError;
  PipeWireCalls::addCoreListener(core_, &coreListener_, &coreEvents_, this);
  if (pw_thread_loop_start(thread_) != 0) return false;
  const Lock locked = lock();
  return sync(2) && !version_.empty();
}

PipeWireLoop::~PipeWireLoop() {
  if (thread_ != nullptr) pw_thread_loop_stop(thread_);
  if (core_ != nullptr) {
    spa_hook_remove(&coreListener_);
    pw_core_disconnect(core_);
  }
  if (context_ != nullptr) pw_context_destroy(context_);
  if (thread_ != nullptr) pw_thread_loop_destroy(thread_);
}

bool PipeWireLoop::sync(double seconds) {
  synced_ = false;
  syncSequence_ = PipeWireCalls::sync(core_, syncSequence_);
  return waitFor([this] { return synced_; }, seconds) && !isLost();
}

bool PipeWireLoop::waitFor(const std::function<bool()>& done, double seconds) {
  const HostClock clock;
  const double deadline = clock.nowSeconds() + seconds;
  while (!done()) {
    if (isLost() || clock.nowSeconds() >= deadline) return false;
    timespec step = deadlineAfter(thread_, 0.01);
    pw_thread_loop_timed_wait_full(thread_, &step);
  }
  return true;
}

// The loop thread.
void PipeWireLoop::coreInfo(void* self, const pw_core_info* info) {
  auto& connection = *static_cast<PipeWireLoop*>(self);
  if (info->version != nullptr) connection.version_ = info->version;
}

void PipeWireLoop::coreDone(void* self, std::uint32_t id, int seq) {
  auto& connection = *static_cast<PipeWireLoop*>(self);
  if (id != PW_ID_CORE || seq != connection.syncSequence_) return;
  connection.synced_ = true;
  connection.signal();
}

// An error on the core itself with EPIPE is the connection gone; errors about single objects (a link the server
// refused) are their owners' to notice.
void PipeWireLoop::coreError(void* self, std::uint32_t id, int /*seq*/, int result, const char* /*message*/) {
  auto& connection = *static_cast<PipeWireLoop*>(self);
  if (id != PW_ID_CORE || result != -EPIPE || connection.lost_.exchange(true)) return;
  if (connection.onLost_) connection.onLost_();
  connection.signal();
}

} // namespace zemtrio
