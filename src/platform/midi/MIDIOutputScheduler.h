#pragma once

#include "platform/midi/MIDIEndpoint.h"
#include "platform/midi/MIDIShortMessage.h"
#include "platform/runtime/AudioCycle.h"
#include "platform/runtime/SpscQueue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zemtrio {

// Time-stamped MIDI output on its way to the audio thread, which writes each message at the frame of its time
// stamp. The control side (one thread at a time) queues messages and flushes; the audio thread keeps what is
// not due yet in a fixed-size heap.
class MIDIOutputScheduler {
public:
  static constexpr std::size_t capacity = 4096;

  // Control side. False when the queue to the audio thread is full and the message is lost.
  bool schedule(MIDIEndpointRef destination, std::uint64_t hostTime, const MIDIShortMessage& message) noexcept {
    return message.length > 0 && push({hostTime, nextOrder_, destination, message});
  }
  // Control side: drops what was scheduled for the destination and is not written yet.
  bool flush(MIDIEndpointRef destination) noexcept { return push({0, nextOrder_, destination, {}}); }
  // Control side: whether everything scheduled and flushed so far has been written or dropped.
  bool isDrained() const noexcept { return finished_.load(std::memory_order_acquire) == nextOrder_; }

  // Audio thread: calls write(offset, message) for every message due in this cycle for `destination`, in time
  // order (ties in scheduling order), at the frame nearest its time stamp; time stamp 0 and late messages go
  // at the first frame, and offsets never decrease. Due messages for other destinations are dropped.
  template <typename Write>
  void writeDue(const AudioCycle& cycle, MIDIEndpointRef destination, Write&& write) noexcept {
    takeQueued();
    std::size_t lastOffset = 0;
    while (pendingCount_ > 0) {
      const std::uint64_t hostTime = pending_.front().hostTime;
      const std::int64_t offset = hostTime == 0 ? 0 : std::max<std::int64_t>(cycle.offsetOf(hostTime), 0);
      if (offset >= static_cast<std::int64_t>(cycle.frames)) return;
      std::pop_heap(pending_.begin(), pending_.begin() + pendingCount_, later);
      const Entry& due = pending_[--pendingCount_];
      finish(1);
      if (due.destination != destination) continue;
      lastOffset = std::max(lastOffset, static_cast<std::size_t>(offset));
      write(lastOffset, due.message);
    }
  }

private:
  // A flush is an entry without a message.
  struct Entry {
    std::uint64_t hostTime = 0;
    std::uint64_t order = 0;
    MIDIEndpointRef destination = 0;
    MIDIShortMessage message;
  };

  // Heap order: the earliest message on top.
  static bool later(const Entry& a, const Entry& b) noexcept {
    return a.hostTime != b.hostTime ? a.hostTime > b.hostTime : a.order > b.order;
  }

  // Control side: an entry's order counts only what reached the queue, so that isDrained() can compare.
  bool push(const Entry& entry) noexcept {
    if (!queued_.push(entry)) return false;
    ++nextOrder_;
    return true;
  }

  // Audio thread.
  void takeQueued() noexcept {
    for (Entry entry; pendingCount_ < capacity && queued_.pop(entry);) {
      if (entry.message.length == 0) {
        const auto end = std::remove_if(pending_.begin(), pending_.begin() + pendingCount_,
                                        [&](const Entry& e) { return e.destination == entry.destination; });
        finish(1 + static_cast<std::size_t>(pending_.begin() + pendingCount_ - end));
        pendingCount_ = static_cast<std::size_t>(end - pending_.begin());
        std::make_heap(pending_.begin(), end, later);
      } else {
        pending_[pendingCount_++] = entry;
        std::push_heap(pending_.begin(), pending_.begin() + pendingCount_, later);
      }
    }
  }

  // Audio thread: `count` more entries were written, dropped or applied.
  void finish(std::size_t count) noexcept {
    finished_.store(finished_.load(std::memory_order_relaxed) + count, std::memory_order_release);
  }

  SpscQueue<Entry, capacity> queued_;
  std::uint64_t nextOrder_ = 0;            // control side
  std::atomic<std::uint64_t> finished_{0}; // written by the audio thread
  // Audio thread only.
  std::array<Entry, capacity> pending_{};
  std::size_t pendingCount_ = 0;
};

} // namespace zemtrio
