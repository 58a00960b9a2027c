#pragma once

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace zemtrio {

// "Keep that" asked of `listen --keep`: SIGUSR1, or `k` typed on the terminal (read a key at a time, without echo,
// while it runs; the terminal is restored after). SIGUSR1 is blocked from construction on, so make it before any
// thread starts, as InterruptWait is made.
class KeepRequests {
public:
  KeepRequests();
  ~KeepRequests();
  KeepRequests(const KeepRequests&) = delete;
  KeepRequests& operator=(const KeepRequests&) = delete;

  // `requested` runs on a thread of the object's own for each request, until the object goes.
  void start(std::function<void()> requested);

private:
  void waitForSignals();
  void readKeys();

  sigset_t signals_{};
  std::function<void()> requested_;
  std::atomic<bool> stopping_{false};
  std::thread signalThread_;
  std::thread keyThread_;
};

} // namespace zemtrio
