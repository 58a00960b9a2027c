#pragma once

#include "platform/runtime/Executor.h"
#include "platform/runtime/VirtualClock.h"

namespace zemtrio {

// An executor on a VirtualClock for tests: nothing runs until the clock is advanced. Several executors on
// one clock (say the main thread and a serial queue) interleave in one time order.
class ManualExecutor final : public Executor {
public:
  explicit ManualExecutor(VirtualClock& clock) : clock_(clock) {}
  // Its tasks that have not run are dropped. Must not outlive the clock.
  ~ManualExecutor() override { clock_.dropTasksOf(this); }
  ManualExecutor(const ManualExecutor&) = delete;
  ManualExecutor& operator=(const ManualExecutor&) = delete;

  void post(Task task) override { clock_.schedule(this, 0, 0, std::move(task)); }
  TaskHandle postAfter(double seconds, Task task) override {
    return clock_.schedule(this, seconds, 0, std::move(task));
  }
  TaskHandle postRepeating(const TimerSchedule& schedule, Task task) override {
    schedule.requirePositiveInterval();
    return clock_.schedule(this, schedule.firstDelay, schedule.interval, std::move(task));
  }

  VirtualClock& clock() const noexcept { return clock_; }

private:
  VirtualClock& clock_;
};

} // namespace zemtrio
