/*
 * Takes SIGINT and SIGTERM synchronously: the constructor blocks them, so they stay pending until
 * wait() collects one or its time runs out.
 */
#include "InterruptWait.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace zemtrio {

InterruptWait::InterruptWait() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
}

void InterruptWait::wait(double seconds) const {
  if (seconds <= 0) {
    int signal = 0;
    sigwait(&signals_, &signal);
    return;
  }
  const auto whole = static_cast<time_t>(seconds);
  // 2.5 seconds becomes 2 s and 500,000,000 ns.
  const timespec timeout{whole, static_cast<long>((seconds - static_cast<double>(whole)) * 1e9)};
  while (sigtimedwait(&signals_, nullptr, &timeout) < 0 && errno == EINTR) {
  }
}

// Sent to the whole process, so it stays pending when no wait is running.
void InterruptWait::wake() { kill(getpid(), SIGTERM); }

} // namespace zemtrio
