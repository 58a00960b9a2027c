#pragma once

#include <chrono>
#include <thread>

namespace zemtrio {

// Polls until `condition` holds or `seconds` pass; the answer is whether it held. For waiting on real threads
// without sleeping a fixed time.
template <typename Condition> bool waitUntil(Condition condition, double seconds = 10) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

} // namespace zemtrio
