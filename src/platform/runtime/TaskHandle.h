#pragma once

#include <atomic>
#include <memory>

namespace zemtrio {

// Cancels a delayed task or a repeating timer. Copies refer to the same task; an empty handle cancels nothing.
class TaskHandle {
public:
  TaskHandle() = default;

  // A live handle, made by the executor that schedules the task.
  static TaskHandle make() { return TaskHandle(std::make_shared<std::atomic<bool>>(false)); }

  // Any thread. A task that has not started never starts; a timer fires no more. A task already running
  // finishes.
  void cancel() const noexcept {
    if (cancelled_) cancelled_->store(true);
  }
  bool isCancelled() const noexcept { return cancelled_ && cancelled_->load(); }

private:
  explicit TaskHandle(std::shared_ptr<std::atomic<bool>> cancelled) : cancelled_(std::move(cancelled)) {}

  std::shared_ptr<std::atomic<bool>> cancelled_;
};

} // namespace zemtrio
