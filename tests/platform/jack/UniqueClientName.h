#pragma once

#include <unistd.h>

#include <atomic>
#include <string>

namespace zemtrio {

// A JACK client name no other client of the test run has: PipeWire gives two clients the same name, and then
// others cannot tell them apart.
inline std::string uniqueClientName(const std::string& prefix) {
  static std::atomic<int> counter{0};
  return prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// A test keyboard's name, which its client and its device both take: "Test Keyboard <pid>-<n>".
inline std::string uniqueKeyboardName() {
  static std::atomic<int> counter{0};
  return "Test Keyboard " + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

} // namespace zemtrio
