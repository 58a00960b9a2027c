#pragma once

#include <signal.h>

namespace zemtrio {

// Waits for SIGINT (or SIGTERM), at most a given time. The signals are blocked from construction on, so make it
// before any thread starts: every thread then leaves them to this wait.
class InterruptWait {
public:
  InterruptWait();

  // Any thread; `seconds` 0 waits for a signal only.
  void wait(double seconds) const;
  // Any thread: ends a wait in progress (or the next one) as a signal would.
  static void wake();

private:
  sigset_t signals_{};
};

} // namespace zemtrio
