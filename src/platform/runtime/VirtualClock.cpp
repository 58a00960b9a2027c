/*
 * Keeps tasks in a map sorted by due tick and then post order, and turns a move of time into
 * repeated removal of the earliest entry. The mutex guards the map and the order counter but is
 * free while a task runs. A timer's node goes back into the map under a new key once its task has
 * returned.
 */
#include "platform/runtime/VirtualClock.h"

#include "platform/runtime/HostClock.h"

#include <algorithm>

namespace zemtrio {

VirtualClock::VirtualClock(double startSeconds) : now_(HostClock::durationTicks(startSeconds)) {}

// Runs each task without the lock, so that it can schedule more.
void VirtualClock::advance(double seconds) {
  const std::uint64_t target = now_ + HostClock::durationTicks(seconds);
  for (auto node = takeDue(target); !node.empty(); node = takeDue(target)) {
    now_ = node.key().first;
    Entry& entry = node.mapped();
    if (entry.handle.isCancelled()) continue;
    entry.task();
    // Asked again because the task may have cancelled its own timer.
    if (entry.interval == 0 || entry.handle.isCancelled()) continue;
    std::lock_guard lock(mutex_);
    // The fresh order number puts the timer behind tasks already waiting for the same tick.
    node.key() = {now_ + entry.interval, nextOrder_++};
    timeline_.insert(std::move(node));
  }
  now_ = target;
}

std::size_t VirtualClock::pendingCount() const {
  std::lock_guard lock(mutex_);
  // Cancelling only sets a flag, so cancelled entries stay in the map until their tick comes.
  return static_cast<std::size_t>(std::count_if(timeline_.begin(), timeline_.end(),
                                                [](const auto& item) { return !item.second.handle.isCancelled(); }));
}

TaskHandle VirtualClock::schedule(const ManualExecutor* owner, double delay, double interval, Executor::Task task) {
  TaskHandle handle = TaskHandle::make();
  // A timer of less than half a tick still moves on by one.
  const std::uint64_t intervalTicks = interval > 0 ? std::max<std::uint64_t>(HostClock::durationTicks(interval), 1) : 0;
  std::lock_guard lock(mutex_);
  timeline_.emplace(Key{now_ + HostClock::durationTicks(delay), nextOrder_++},
                    Entry{owner, std::move(task), handle, intervalTicks});
  return handle;
}

void VirtualClock::dropTasksOf(const ManualExecutor* owner) {
  std::lock_guard lock(mutex_);
  std::erase_if(timeline_, [owner](const auto& item) { return item.second.owner == owner; });
}

VirtualClock::Timeline::node_type VirtualClock::takeDue(std::uint64_t until) {
  std::lock_guard lock(mutex_);
  // A task due exactly at the limit is taken, which lets advance(0) run what is due now.
  if (timeline_.empty() || timeline_.begin()->first.first > until) return {};
  return timeline_.extract(timeline_.begin());
}

} // namespace zemtrio
