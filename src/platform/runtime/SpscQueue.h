#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

namespace zemtrio {

// A fixed-capacity queue between exactly one producer thread and one consumer thread, lock-free and
// allocation-free on both ends: how values cross to and from the audio thread. All methods are noexcept
// so that the audio thread may call them.
template <typename T, std::size_t Capacity> class SpscQueue {
  static_assert(std::is_trivially_copyable_v<T>, "values are copied bytewise between threads");
  static_assert(Capacity > 0 && (Capacity & (Capacity - 1)) == 0, "the capacity is a power of two");

public:
  // Producer. False when full (the value is not queued).
  bool push(const T& value) noexcept {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == Capacity) return false;
    slots_[tail & (Capacity - 1)] = value;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Consumer. False when empty.
  bool pop(T& value) noexcept {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (tail_.load(std::memory_order_acquire) == head) return false;
    value = slots_[head & (Capacity - 1)];
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  // Producer: room that the consumer can only make larger meanwhile.
  std::size_t freeSpace() const noexcept {
    return Capacity - (tail_.load(std::memory_order_relaxed) - head_.load(std::memory_order_acquire));
  }

  static constexpr std::size_t capacity() noexcept { return Capacity; }

private:
  // Each index on its own cache line, so that the two threads do not contend for one.
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
  alignas(64) std::array<T, Capacity> slots_{};
};

} // namespace zemtrio
