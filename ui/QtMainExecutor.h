#pragma once

#include "platform/runtime/MainLoop.h"

#include <QObject>
#include <QTimer>

#include <atomic>

namespace zemtrio {

// The model's main executor on Qt's GUI thread: tasks posted from any thread run there, in due order, between the
// window's own events; a precise single-shot timer, its one child, wakes the event loop for the next delayed task
// and runs only while one is due (cancelled ones left out), so that a window at rest is never woken.
class QtMainExecutor final : public QObject, public Executor {
public:
  QtMainExecutor();
  ~QtMainExecutor() override;

  void post(Task task) override { loop_.post(std::move(task)); }
  TaskHandle postAfter(double seconds, Task task) override { return loop_.postAfter(seconds, std::move(task)); }
  TaskHandle postRepeating(const TimerSchedule& schedule, Task task) override {
    return loop_.postRepeating(schedule, std::move(task));
  }

private:
  // GUI thread.
  void runDue();

  MainLoop loop_;
  QTimer timer_{this};
  std::atomic<bool> wakePending_ = false;
};

} // namespace zemtrio
