/*
 * Passes note messages into the set of held notes and works out the chord candidate again from
 * that set after each change. While keys are down no expiry is pending; releasing the last one
 * schedules it, and the next note-on cancels it. Each accepted message ends in one `changed`
 * signal, sent after all the values are up to date.
 */
#include "keyboard/ListenEngine.h"

#include "platform/runtime/HostClock.h"
#include "theory/ChordEngine.h"
#include "theory/NoteNaming.h"

#include <algorithm>

namespace zemtrio {

ListenEngine::ListenEngine(double candidateLifetime, Executor& main, const Clock& clock)
    : candidateLifetime_(candidateLifetime), main_(main), clock_(clock) {}

// The expiry never runs after the engine is gone.
ListenEngine::~ListenEngine() { cancelExpiry(); }

void ListenEngine::noteOn(const MIDIMessage& message) {
  // Read before take(), which adds the note and would make the set non-empty.
  const bool newGesture = held_.empty();
  if (!held_.take(message)) return;
  publishHeld();
  // The old chord must go here: updateCandidate keeps a candidate while one or two notes name
  // nothing, so the first note of a new gesture would still show it.
  if (newGesture) setCandidate(std::nullopt, {});
  allReleasedSeconds_.reset();
  cancelExpiry();
  updateCandidate();
  changed_.emit();
}

void ListenEngine::noteOff(const MIDIMessage& message) {
  if (!held_.take(message)) return;
  publishHeld();
  if (!held_.empty()) {
    updateCandidate();
  } else {
    allReleasedSeconds_ = HostClock::seconds(message.hostTime);
    scheduleExpiry();
  }
  changed_.emit();
}

void ListenEngine::receive(const MIDIMessage& message) {
  if (!enabled) return;
  if (message.kind() == MIDIMessageKind::noteOn)
    noteOn(message);
  else if (message.kind() == MIDIMessageKind::noteOff)
    noteOff(message);
}

void ListenEngine::resetTransientState() {
  cancelExpiry();
  held_.clear();
  publishHeld();
  setCandidate(std::nullopt, {});
  allReleasedSeconds_.reset();
  changed_.emit();
}

void ListenEngine::clearCandidate() {
  setCandidate(std::nullopt, {});
  changed_.emit();
}

void ListenEngine::publishHeld() { physicallyHeldMIDIs_ = held_.notes(); }

// Two notes left of a released chord, or one or two stray notes, keep the chord; three pitch classes that name
// nothing clear it.
void ListenEngine::updateCandidate() {
  std::vector<int> midis(physicallyHeldMIDIs_.begin(), physicallyHeldMIDIs_.end());
  if (auto chord = ChordEngine::detect(midis, keyTonic, false, rules)) {
    setCandidate(std::move(chord), std::move(midis));
    return;
  }
  // Counts pitch classes, not keys: 48, 52 and 60 are three keys but only two classes.
  std::set<int> pitchClasses;
  for (int midi : midis) pitchClasses.insert(NoteNaming::pitchClassOf(midi));
  if (pitchClasses.size() >= 3) setCandidate(std::nullopt, {});
}

void ListenEngine::setCandidate(std::optional<DetectedChord> chord, std::vector<int> midis) {
  candidateMIDIs_ = std::move(midis);
  candidate_ = std::move(chord);
}

// The delay counts from the release's time stamp, not from when the message is handled.
void ListenEngine::scheduleExpiry() {
  if (!allReleasedSeconds_) return;
  cancelExpiry();
  // With a lifetime of 2 seconds, a release handled 0.5 seconds late leaves 1.5, and one handled 3
  // seconds late leaves 0. A stamp ahead of the clock counts as no time elapsed.
  const double elapsed = std::max(clock_.nowSeconds() - *allReleasedSeconds_, 0.0);
  const double delay = std::max(candidateLifetime_ - elapsed, 0.0);
  expiry_ = main_.postAfter(delay, [this] {
    if (!held_.empty()) return;
    setCandidate(std::nullopt, {});
    changed_.emit();
  });
}

void ListenEngine::cancelExpiry() {
  expiry_.cancel();
  expiry_ = {};
}

} // namespace zemtrio
