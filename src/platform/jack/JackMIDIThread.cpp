/*
 * Runs the given step in a loop on its own thread, sleeping on a semaphore for the delay each step
 * returns; a ring or stop() cuts that sleep short.
 */
#include "platform/jack/JackMIDIThread.h"

#include <pthread.h>

#include <cerrno>
#include <cmath>
#include <ctime>

namespace zemtrio {

JackMIDIThread::JackMIDIThread() { sem_init(&bell_, 0, 0); }

JackMIDIThread::~JackMIDIThread() {
  stop();
  sem_destroy(&bell_);
}

void JackMIDIThread::start(const std::string& name, Step step) {
  step_ = std::move(step);
  thread_ = std::thread([this, name] { run(name); });
}

void JackMIDIThread::stop() {
  stopping_ = true;
  // Posted after the flag is set, so that a sleeping thread wakes to find it rather than sleeping
  // out its delay.
  ring();
  if (thread_.joinable()) thread_.join();
}

void JackMIDIThread::ring() noexcept { sem_post(&bell_); }

// Thread names hold 15 characters.
void JackMIDIThread::run(const std::string& name) {
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
  double delay = 0;
  while (true) {
    wait(delay);
    // Rings that came meanwhile are answered by this step.
    while (sem_trywait(&bell_) == 0) {
    }
    if (stopping_) return;
    delay = step_();
  }
}

void JackMIDIThread::wait(double seconds) noexcept {
  if (!(seconds > 0)) return;
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  const double whole = std::floor(seconds);
  deadline.tv_sec += static_cast<time_t>(whole);
  deadline.tv_nsec += static_cast<long>((seconds - whole) * 1e9);
  // tv_nsec must stay below one second: 0.7 s added to 0.5 s gives 1.2e9 ns, carried to 1 s and
  // 2e8 ns.
  if (deadline.tv_nsec >= 1'000'000'000) {
    ++deadline.tv_sec;
    deadline.tv_nsec -= 1'000'000'000;
  }
  // The deadline is absolute, so resuming after a signal does not lengthen the sleep.
  while (sem_clockwait(&bell_, CLOCK_MONOTONIC, &deadline) != 0 && errno == EINTR) {
  }
}

} // namespace zemtrio
