#include "platform/runtime/MainLoop.h"

#include "platform/runtime/HostClock.h"

#include <algorithm>

namespace zemtrio {

namespace {

std::chrono::nanoseconds nanoseconds(double seconds) {
  return std::chrono::nanoseconds(static_cast<std::int64_t>(HostClock::durationTicks(seconds)));
}

} // namespace

void MainLoop::post(Task task) { schedule(0, std::chrono::nanoseconds(0), std::move(task)); }

TaskHandle MainLoop::postAfter(double seconds, Task task) {
  return schedule(seconds, std::chrono::nanoseconds(0), std::move(task));
}

TaskHandle MainLoop::postRepeating(const TimerSchedule& schedule, Task task) {
  schedule.requirePositiveInterval();
  // An interval that rounds to 0 would mark the task as one-shot in runTask(), hence at least one
  // nanosecond.
  return this->schedule(schedule.firstDelay, std::max(nanoseconds(schedule.interval), std::chrono::nanoseconds(1)),
                        std::move(task));
}

void MainLoop::run() {
  std::unique_lock lock(mutex_);
  while (!quitRequested_) {
    dropCancelledFirst();
    if (tasks_.empty()) {
      wake_.wait(lock);
      continue;
    }
    const TimePoint due = tasks_.begin()->first.first;
    if (due > std::chrono::steady_clock::now()) {
      wake_.wait_until(lock, due);
      continue;
    }
    runTask(tasks_.extract(tasks_.begin()), lock);
  }
}

std::optional<std::chrono::nanoseconds> MainLoop::runDue() {
  std::unique_lock lock(mutex_);
  for (dropCancelledFirst(); !tasks_.empty(); dropCancelledFirst()) {
    const TimePoint due = tasks_.begin()->first.first;
    const TimePoint now = std::chrono::steady_clock::now();
    if (due > now) return due - now;
    runTask(tasks_.extract(tasks_.begin()), lock);
  }
  return std::nullopt;
}

void MainLoop::setWakeHandler(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wakeHandler_ = std::move(wake);
}

void MainLoop::quit() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so it cannot slip between the check in run() and its wait and leave the
    // loop asleep.
    quitRequested_ = true;
  }
  wake_.notify_all();
}

TaskHandle MainLoop::schedule(double delay, std::chrono::nanoseconds interval, Task task) {
  TaskHandle handle = TaskHandle::make();
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    tasks_.emplace(Key{std::chrono::steady_clock::now() + nanoseconds(delay), nextOrder_++},
                   Entry{std::move(task), handle, interval});
    // Copied to be called after unlocking, so the wake handler may itself post.
    wake = wakeHandler_;
  }
  wake_.notify_all();
  if (wake) wake();
  return handle;
}

// Holds mutex_. Cancelled tasks and timers go before the loop waits for them: a timer stopped while nothing is
// due wakes no one.
void MainLoop::dropCancelledFirst() {
  while (!tasks_.empty() && tasks_.begin()->second.handle.isCancelled()) tasks_.erase(tasks_.begin());
}

// Runs the task without the lock, so that it can post; a timer then goes back in at its next grid time
// after now, which drops firings that a long task made it miss.
void MainLoop::runTask(Node node, std::unique_lock<std::mutex>& lock) {
  Entry& entry = node.mapped();
  // Cancelling leaves the entry in the map; it is discarded here once it is due.
  if (entry.handle.isCancelled()) return;
  lock.unlock();
  entry.task();
  lock.lock();
  // Checked again because the task may have cancelled its own timer, or another thread did while
  // it ran.
  if (entry.interval.count() == 0 || entry.handle.isCancelled()) return;
  const TimePoint due = node.key().first;
  const auto late = std::chrono::steady_clock::now() - due;
  // With an interval of 10 ms, a firing due at 100 that ends at 125 is 25 late: 25 / 10 + 1 = 3,
  // so the next is due at 130, and 110 and 120 are skipped. The new order number puts it behind
  // tasks already waiting for the same time.
  node.key() = {due + entry.interval * (late / entry.interval + 1), nextOrder_++};
  tasks_.insert(std::move(node));
}

} // namespace zemtrio
