#pragma once

#include "platform/runtime/Executor.h"
#include "platform/runtime/MainLoop.h"

#include <mutex>
#include <string>
#include <thread>

namespace zemtrio {

// A serial queue on a thread of its own, named by a label from QueueLabel. The thread starts with the first task
// posted: a queue that a program at rest never uses (the progression's, the looper's) costs it no thread.
class SerialQueue final : public Executor {
public:
  explicit SerialQueue(std::string label);
  // Waits for the task in progress and drops the rest. Never from one of its own tasks.
  ~SerialQueue() override;
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const noexcept { return label_; }

  void post(Task task) override {
    startThread();
    loop_.post(std::move(task));
  }
  TaskHandle postAfter(double seconds, Task task) override {
    startThread();
    return loop_.postAfter(seconds, std::move(task));
  }
  TaskHandle postRepeating(const TimerSchedule& schedule, Task task) override {
    startThread();
    return loop_.postRepeating(schedule, std::move(task));
  }

private:
  void startThread();

  std::string label_;
  MainLoop loop_;
  std::once_flag started_;
  std::thread thread_;
};

} // namespace zemtrio
