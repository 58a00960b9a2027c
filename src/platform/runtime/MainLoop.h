#pragma once

#include "platform/runtime/Executor.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace zemtrio {

// An executor whose tasks run on the thread that calls run(): the main thread of a program without Qt, and
// the thread of each SerialQueue. Time is the host clock (steady_clock is CLOCK_MONOTONIC here).
class MainLoop final : public Executor {
public:
  MainLoop() = default;
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  void post(Task task) override;
  TaskHandle postAfter(double seconds, Task task) override;
  TaskHandle postRepeating(const TimerSchedule& schedule, Task task) override;

  // Runs tasks as they fall due until quit(); what has not run stays queued.
  void run();
  // For a loop that another event loop drives (a GUI's): runs every task due now, without waiting, and answers
  // how long until the next one falls due (none: nothing but cancelled tasks is queued). `wake` is called, on the
  // posting thread, whenever a task is posted, so that the driving loop calls runDue() again.
  std::optional<std::chrono::nanoseconds> runDue();
  void setWakeHandler(std::function<void()> wake);
  // Any thread, also before run(): run() returns after the task in progress, now and on any later call.
  void quit();

private:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Key = std::pair<TimePoint, std::uint64_t>; // due time, post order
  struct Entry {
    Task task;
    TaskHandle handle;
    std::chrono::nanoseconds interval; // zero = runs once
  };
  using Node = std::map<Key, Entry>::node_type;

  TaskHandle schedule(double delay, std::chrono::nanoseconds interval, Task task);
  void dropCancelledFirst();
  void runTask(Node node, std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<Key, Entry> tasks_;
  std::uint64_t nextOrder_ = 0;
  bool quitRequested_ = false;
  std::function<void()> wakeHandler_;
};

} // namespace zemtrio
