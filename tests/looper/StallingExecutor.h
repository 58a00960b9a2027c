#pragma once

#include "platform/runtime/Executor.h"

#include <memory>
#include <vector>

namespace zemtrio {

// An executor that stalls as a busy thread does: while stalled, nothing it was given runs; once it resumes, what fell
// due meanwhile runs at once, in the order it fell due, a repeating timer's missed firings as one. Its tasks run
// where `inner` runs them; stall() and resume() are called there too (on a virtual clock: between advances).
class StallingExecutor final : public Executor {
public:
  explicit StallingExecutor(Executor& inner) : inner_(inner) {}

  void post(Task task) override { inner_.post(heldWhileStalled(std::move(task), nullptr, nullptr)); }
  TaskHandle postAfter(double seconds, Task task) override {
    const auto handle = std::make_shared<TaskHandle>();
    *handle = inner_.postAfter(seconds, heldWhileStalled(std::move(task), handle, nullptr));
    return *handle;
  }
  TaskHandle postRepeating(const TimerSchedule& schedule, Task task) override {
    const auto handle = std::make_shared<TaskHandle>();
    *handle = inner_.postRepeating(schedule, heldWhileStalled(std::move(task), handle, std::make_shared<bool>(false)));
    return *handle;
  }

  void stall() { stalled_ = true; }
  // Runs what fell due during the stall, but what was cancelled meanwhile.
  void resume() {
    stalled_ = false;
    const std::vector<Held> due = std::move(held_);
    held_.clear();
    for (const Held& each : due) {
      if (each.handle && each.handle->isCancelled()) continue;
      if (each.timerWaiting) *each.timerWaiting = false;
      each.task();
    }
  }

private:
  struct Held {
    Task task;
    std::shared_ptr<TaskHandle> handle;
    std::shared_ptr<bool> timerWaiting; // a timer's: one firing waits at most
  };

  Task heldWhileStalled(Task task, std::shared_ptr<TaskHandle> handle, std::shared_ptr<bool> timerWaiting) {
    return [this, task = std::move(task), handle = std::move(handle), timerWaiting = std::move(timerWaiting)] {
      if (!stalled_) {
        task();
        return;
      }
      if (timerWaiting) {
        if (*timerWaiting) return;
        *timerWaiting = true;
      }
      held_.push_back({task, handle, timerWaiting});
    };
  }

  Executor& inner_;
  bool stalled_ = false;
  std::vector<Held> held_;
};

} // namespace zemtrio
