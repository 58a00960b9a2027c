#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zemtrio {

// A value written by one thread (the audio thread) and read by any number of others without locks: the
// writer never waits, readers retry while a write is in progress. Both ends are noexcept.
template <typename T> class SeqLock {
  static_assert(std::is_trivially_copyable_v<T>, "values are copied bytewise between threads");
  static constexpr std::size_t wordCount = (sizeof(T) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);

public:
  SeqLock() noexcept { store(T{}); }

  // The one writing thread. Each word is released after the odd sequence number, so that a reader who sees
  // any of it also sees that a write began. (No standalone fences: thread sanitizers do not follow them.)
  void store(const T& value) noexcept {
    std::array<std::uint64_t, wordCount> words{};
    std::memcpy(words.data(), static_cast<const void*>(&value), sizeof(T));
    const std::uint32_t sequence = sequence_.load(std::memory_order_relaxed);
    sequence_.store(sequence + 1, std::memory_order_relaxed);
    for (std::size_t i = 0; i < wordCount; ++i) words_[i].store(words[i], std::memory_order_release);
    sequence_.store(sequence + 2, std::memory_order_release);
  }

  // Any thread: a value that was stored whole.
  T load() const noexcept {
    std::array<std::uint64_t, wordCount> words{};
    std::uint32_t before = 0;
    std::uint32_t after = 0;
    do {
      before = sequence_.load(std::memory_order_acquire);
      for (std::size_t i = 0; i < wordCount; ++i) words[i] = words_[i].load(std::memory_order_acquire);
      after = sequence_.load(std::memory_order_relaxed);
    } while (before != after || (before & 1U) != 0);
    T value;
    std::memcpy(static_cast<void*>(&value), words.data(), sizeof(T));
    return value;
  }

private:
  std::atomic<std::uint32_t> sequence_{0};
  std::array<std::atomic<std::uint64_t>, wordCount> words_{};
};

} // namespace zemtrio
