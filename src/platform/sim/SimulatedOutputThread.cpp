/*
 * Paces a simulated audio device from a thread that sleeps until the host time of the device's
 * next frame, then renders one period.
 */
#include "platform/sim/SimulatedOutputThread.h"

#include <pthread.h>
#include <time.h>

namespace zemtrio {

namespace {

constexpr std::uint64_t nanosecondsPerSecond = 1'000'000'000;

// Host ticks are CLOCK_MONOTONIC nanoseconds.
void sleepUntil(std::uint64_t hostTime) {
  const timespec due{static_cast<time_t>(hostTime / nanosecondsPerSecond),
                     static_cast<long>(hostTime % nanosecondsPerSecond)};
  // The due time is absolute, so starting the wait again after a signal interrupts it does not
  // lengthen it.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
  }
}

} // namespace

SimulatedOutputThread::SimulatedOutputThread(SimulatedAudioDevice& device, std::size_t periodFrames)
    : device_(device), periodFrames_(periodFrames),
      samples_(device.graph().outputFormat().channelCount * periodFrames) {
  // One block holds the channels end to end: with periods of 512 frames, channel 1 starts at
  // sample 512.
  for (std::size_t c = 0; c < device.graph().outputFormat().channelCount; ++c)
    outputs_.push_back(samples_.data() + c * periodFrames);
  // Started last, since run() uses the pointers filled in above.
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "simulated-out");
    run();
  });
}

SimulatedOutputThread::~SimulatedOutputThread() {
  // Set before join(), which would otherwise never return.
  stopping_ = true;
  thread_.join();
}

// The simulated output's audio thread: the sleep comes between periods, never inside render().
void SimulatedOutputThread::run() {
  while (!stopping_) {
    sleepUntil(device_.hostTime(device_.sampleTime()));
    device_.render(outputs_, periodFrames_);
  }
}

} // namespace zemtrio
