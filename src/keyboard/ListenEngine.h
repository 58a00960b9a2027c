#pragma once

#include "midi/HeldNotes.h"
#include "midi/MIDIMessage.h"
#include "platform/runtime/ChangeSignal.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Executor.h"
#include "platform/runtime/TaskHandle.h"
#include "theory/DetectedChord.h"
#include "theory/TheoryRules.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zemtrio {

// Turns the notes held on the external keyboard into a chord candidate that stays a while after the hands leave
// the keys: the held notes are named as a chord, and the candidate clears `candidateLifetime` seconds after the
// last release (counted from that message's time stamp), unless a new note comes first. Main thread only: calls,
// the expiry (on `main`) and `changed`.
class ListenEngine {
public:
  ListenEngine(double candidateLifetime, Executor& main, const Clock& clock);
  ~ListenEngine();
  ListenEngine(const ListenEngine&) = delete;
  ListenEngine& operator=(const ListenEngine&) = delete;

  // Both take any message and ignore statuses outside 0x80-0x9F.
  void noteOn(const MIDIMessage& message);
  void noteOff(const MIDIMessage& message);
  // A received message as its owner hands it on: nothing while disabled; a note-on to noteOn, a note-off (or a
  // note-on of velocity 0) to noteOff; every other message is not the listener's.
  void receive(const MIDIMessage& message);
  // Back to nothing held and no candidate; a pending expiry is cancelled.
  void resetTransientState();
  // The candidate cleared, as when the user clears the input; held keys stay held.
  void clearCandidate();

  const std::set<int>& physicallyHeldMIDIs() const { return physicallyHeldMIDIs_; }
  const std::optional<DetectedChord>& candidate() const { return candidate_; }
  const std::vector<int>& candidateMIDIs() const { return candidateMIDIs_; }
  // Host time in seconds of the last release while nothing is held.
  std::optional<double> allReleasedSeconds() const { return allReleasedSeconds_; }

  bool enabled = false;
  // Spells the candidate; the owner refreshes it before every message.
  std::string keyTonic = "C";
  TheoryRules rules = TheoryRules::standard;

  // Any of the three observable values changed.
  ChangeSignal& changed() { return changed_; }

private:
  void publishHeld();
  void updateCandidate();
  void setCandidate(std::optional<DetectedChord> chord, std::vector<int> midis);
  void scheduleExpiry();
  void cancelExpiry();

  const double candidateLifetime_;
  Executor& main_;
  const Clock& clock_;
  HeldNotes held_;
  std::set<int> physicallyHeldMIDIs_;
  std::optional<DetectedChord> candidate_;
  std::vector<int> candidateMIDIs_;
  std::optional<double> allReleasedSeconds_;
  TaskHandle expiry_;
  ChangeSignal changed_;
};

} // namespace zemtrio
