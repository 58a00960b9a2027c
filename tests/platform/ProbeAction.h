#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace zemtrio {

// Where a probe client saw something happen, on its server's own clock: the frame, its host time, its offset in
// the cycle, and the host time of the cycle's first frame.
struct ProbeMark {
  std::int64_t frame = 0;
  std::uint64_t hostTime = 0;
  std::uint32_t offset = 0;
  std::uint64_t cycleHostTime = 0;
};

// One action of a probe client: armed by the test thread (at a host time, where it plays something), finished by
// the audio thread where it happened. Arming it again forgets the last result.
struct ProbeAction {
  std::atomic<bool> armed{false};
  std::atomic<bool> done{false};
  std::atomic<std::uint64_t> hostTime{0};
  ProbeMark mark;

  void arm(std::uint64_t time = 0) noexcept {
    armed = false;
    done = false;
    hostTime = time;
    armed = true;
  }
  // Audio thread.
  void finish(const ProbeMark& where) noexcept {
    mark = where;
    armed = false;
    done = true;
  }
  std::optional<ProbeMark> result() const { return done ? std::optional<ProbeMark>(mark) : std::nullopt; }
};

} // namespace zemtrio
