#pragma once

#include <semaphore.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace zemtrio {

// The JACK backend's MIDI thread: it runs one step whenever it is rung, and otherwise once the delay that the last
// step asked for has passed, so that a client at rest wakes only when something is due. Rings that come while it
// waits or works make one step.
class JackMIDIThread {
public:
  // One step on the thread: the seconds until it wants to run again unless rung first.
  using Step = std::function<double()>;

  JackMIDIThread();
  // Ends the thread after the step in progress.
  ~JackMIDIThread();
  JackMIDIThread(const JackMIDIThread&) = delete;
  JackMIDIThread& operator=(const JackMIDIThread&) = delete;

  // Starts the thread, named `name` as a serial queue is; its first step runs at once. Once.
  void start(const std::string& name, Step step);
  // Ends the thread after the step in progress and waits for it; never from a step. Rings after it are ignored.
  void stop();
  // Any thread: the audio thread and JACK's shutdown callback too, as it only posts a semaphore (sem_post never
  // waits, and calls into the kernel only to wake the thread when it sleeps).
  void ring() noexcept;

private:
  void run(const std::string& name);
  // Sleeps until rung or `seconds` have passed.
  void wait(double seconds) noexcept;

  Step step_;
  sem_t bell_{};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

} // namespace zemtrio
