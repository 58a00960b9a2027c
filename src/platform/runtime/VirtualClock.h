#pragma once

#include "platform/runtime/Clock.h"
#include "platform/runtime/Executor.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace zemtrio {

class ManualExecutor;

// Test time: it stands still until advanced, and advancing it runs the tasks of every ManualExecutor on it
// as they fall due, on the advancing thread, so runs are deterministic. Tasks may be posted from any thread
// (a background completion, say); they wait for the next advance.
class VirtualClock final : public Clock {
public:
  explicit VirtualClock(double startSeconds = 0);
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;

  std::uint64_t nowHostTime() const noexcept override { return now_.load(); }

  // Moves time forward by `seconds`, stopping at each due task to run it at its own time: in time order,
  // ties in post order, including tasks that the running ones schedule within the span. advance(0) runs
  // what is due now. One thread at a time; not from a task.
  void advance(double seconds);
  // Tasks and timers still waiting, cancelled ones left out.
  std::size_t pendingCount() const;

private:
  friend class ManualExecutor;

  struct Entry {
    const ManualExecutor* owner;
    Executor::Task task;
    TaskHandle handle;
    std::uint64_t interval; // ticks; 0 = runs once
  };
  using Key = std::pair<std::uint64_t, std::uint64_t>; // due tick, post order
  using Timeline = std::map<Key, Entry>;

  TaskHandle schedule(const ManualExecutor* owner, double delay, double interval, Executor::Task task);
  void dropTasksOf(const ManualExecutor* owner);
  Timeline::node_type takeDue(std::uint64_t until);

  std::atomic<std::uint64_t> now_;
  mutable std::mutex mutex_;
  std::uint64_t nextOrder_ = 0;
  Timeline timeline_;
};

} // namespace zemtrio
