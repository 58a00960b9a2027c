#pragma once

#include "platform/midi/MIDIEventList.h"
#include "platform/runtime/SpscQueue.h"

#include <atomic>
#include <cstdint>

namespace zemtrio {

// Incoming MIDI on its way from the audio thread to the MIDI receive thread, as Universal MIDI Packet words
// with the host time of their frame.
class MIDIInputQueue {
public:
  // Audio thread. False when full: the receive thread has fallen far behind and the word is lost (and counted).
  bool push(std::uint64_t hostTime, std::uint32_t word) noexcept {
    if (entries_.push({hostTime, word})) return true;
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }

  // Any thread: words lost so far.
  std::uint64_t dropped() const noexcept { return dropped_.load(std::memory_order_relaxed); }

  // Receive thread: what arrived since the last call, in order; words with equal time stamps share a packet.
  MIDIEventList take() {
    MIDIEventList list;
    for (Entry entry; entries_.pop(entry);) {
      if (list.packets.empty() || list.packets.back().timeStamp != entry.hostTime)
        list.packets.push_back({entry.hostTime, {}});
      list.packets.back().words.push_back(entry.word);
    }
    return list;
  }

private:
  struct Entry {
    std::uint64_t hostTime = 0;
    std::uint32_t word = 0;
  };

  SpscQueue<Entry, 4096> entries_;
  std::atomic<std::uint64_t> dropped_{0};
};

} // namespace zemtrio
