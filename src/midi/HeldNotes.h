#pragma once

#include "midi/HeldKey.h"
#include "midi/MIDIMessage.h"

#include <set>

namespace zemtrio {

// The keys a keyboard holds, from its note messages: a note-on presses a key, a note-off (or a note-on of velocity
// 0) lets it go. The one place the system keeps held notes by channel and note.
class HeldNotes {
public:
  // A note-on or note-off; any other message changes nothing. Whether the message was one of those.
  bool take(const MIDIMessage& message);
  void clear() noexcept { keys_.clear(); }

  bool empty() const noexcept { return keys_.empty(); }
  // By channel, then note.
  const std::set<HeldKey>& keys() const noexcept { return keys_; }
  // The notes held on any channel.
  std::set<int> notes() const;

private:
  std::set<HeldKey> keys_;
};

} // namespace zemtrio
