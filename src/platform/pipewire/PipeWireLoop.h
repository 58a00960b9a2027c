#pragma once

#include <pipewire/pipewire.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace zemtrio {

// One connection to the PipeWire server: a loop thread of its own (where PipeWire calls back, and where every call
// into PipeWire is made, else under lock()), a context and the core. The server going away is noticed on the loop
// thread and told to onLost.
class PipeWireLoop {
public:
  // Holds the loop's lock (recursive: the loop thread's own callbacks may take it too).
  class Lock {
  public:
    explicit Lock(pw_thread_loop* loop) : loop_(loop) { pw_thread_loop_lock(loop_); }
    ~Lock() { pw_thread_loop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

  private:
    pw_thread_loop* loop_;
  };

  // None when no server answers (the socket of $XDG_RUNTIME_DIR, or $PIPEWIRE_REMOTE, has no server behind it).
  // Any thread but a PipeWire callback.
  static std::unique_ptr<PipeWireLoop> connect();
  // Stops the loop thread and leaves the server. Never on the loop thread.
  ~PipeWireLoop();
  PipeWireLoop(const PipeWireLoop&) = delete;
  PipeWireLoop& operator=(const PipeWireLoop&) = delete;

  Lock lock() const { return Lock(thread_); }
  pw_loop* loop() const noexcept { return pw_thread_loop_get_loop(thread_); }
  pw_core* core() const noexcept { return core_; }
  // Under lock(), never on the loop thread: waits (letting the lock go) until the server has answered everything
  // asked before, at most `seconds`; false when it did not, or is gone.
  bool sync(double seconds);
  // Under lock(), never on the loop thread: lets the lock go until `done` holds (checked whenever the loop
  // signals, and every 10 ms), at most `seconds`.
  bool waitFor(const std::function<bool()>& done, double seconds);
  // The loop thread: wakes a waitFor.
  void signal() const { pw_thread_loop_signal(thread_, false); }

  bool isLost() const noexcept { return lost_.load(); }
  // Set before anything can be lost (right after connect); called on the loop thread.
  void setOnLost(std::function<void()> handler) { onLost_ = std::move(handler); }
  // The server's version, as its core says ("0.3.65").
  const std::string& serverVersion() const noexcept { return version_; }

private:
  PipeWireLoop() = default;
  bool start();
  static void coreInfo(void* self, const pw_core_info* info);
  static void coreDone(void* self, std::uint32_t id, int seq);
  static void coreError(void* self, std::uint32_t id, int seq, int result, const char* message);

  pw_thread_loop* thread_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  spa_hook coreListener_{};
  pw_core_events coreEvents_{};
  std::atomic<bool> lost_{false};
  std::function<void()> onLost_;
  std::string version_;
  int syncSequence_ = -1;
  bool synced_ = false;
};

} // namespace zemtrio
