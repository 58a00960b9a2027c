#pragma once

#include "platform/runtime/TaskHandle.h"
#include "platform/runtime/TimerSchedule.h"

#include <functional>

namespace zemtrio {

// A serial context: its tasks run one at a time, in due order, ties in the order they were posted.
// Every method may be called from any thread. Tasks must not throw.
class Executor {
public:
  using Task = std::function<void()>;

  virtual ~Executor() = default;

  // Runs `task` after everything already due.
  virtual void post(Task task) = 0;
  // Runs `task` once `seconds` have passed (as soon as possible when not positive).
  virtual TaskHandle postAfter(double seconds, Task task) = 0;
  // Runs `task` on `schedule` until the handle is cancelled; the task may cancel its own timer. A firing
  // missed by more than one interval is dropped, and the timer stays on its grid. Needs interval > 0.
  virtual TaskHandle postRepeating(const TimerSchedule& schedule, Task task) = 0;
};

} // namespace zemtrio
