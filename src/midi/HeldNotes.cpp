/*
 * Tracks pressed keys as a set, so a repeated note-on adds nothing and a note-off for an unheld
 * key changes nothing.
 */
#include "midi/HeldNotes.h"

#include "midi/MIDIStatus.h"

namespace zemtrio {

bool HeldNotes::take(const MIDIMessage& message) {
  const MIDIMessageKind kind = message.kind();
  if (kind != MIDIMessageKind::noteOn && kind != MIDIMessageKind::noteOff) return false;
  const HeldKey key{MIDIStatus::channel(message.status), message.data1};
  if (kind == MIDIMessageKind::noteOn)
    keys_.insert(key);
  else
    keys_.erase(key);
  return true;
}

std::set<int> HeldNotes::notes() const {
  // A note held on two channels appears once.
  std::set<int> notes;
  for (const HeldKey& key : keys_) notes.insert(key.note);
  return notes;
}

} // namespace zemtrio
