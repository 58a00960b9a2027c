#include "model/ChordGesture.h"

#include <utility>

namespace zemtrio {

ChordGesture::ChordGesture(Executor& main, Namer name, Repeated repeated)
    : main_(main), name_(std::move(name)), repeated_(std::move(repeated)) {}

// The settling timer calls this object: it must not fire once the object is gone.
ChordGesture::~ChordGesture() { settling_.cancel(); }

void ChordGesture::keyDown(const std::vector<int>& held, bool first) {
  if (first) {
    gesture_ = ++gestures_;
    held_.reset();
    confirmed_ = false;
  }
  if (!gesture_) return;
  settling_.cancel();
  std::optional<DetectedChord> chord = name_(held);
  if (!chord) {
    held_.reset();
    return;
  }
  held_ = RepeatedChordCandidate{*gesture_, std::move(*chord), held};
  settling_ = main_.postAfter(settleSeconds, [this] { countHeldChord(); });
}

void ChordGesture::keyUp(bool allReleased) {
  if (!gesture_ || !allReleased) return;
  settling_.cancel();
  countHeldChord();
  gesture_.reset();
  held_.reset();
}

void ChordGesture::confirmedByHand() {
  settling_.cancel();
  waiting_.reset();
  confirmed_ = true;
}

void ChordGesture::reset() {
  settling_.cancel();
  gesture_.reset();
  held_.reset();
  confirmed_ = false;
  waiting_.reset();
}

// Called when the keys have settled and when they are let go: a chord that settled is counted again at its release,
// and finds itself waiting as its own gesture's chord, which is no repeat.
void ChordGesture::countHeldChord() {
  if (confirmed_ || !held_) return;
  const RepeatedChordCandidate chord = *held_;
  const bool repeatsEarlierGesture =
      waiting_ && waiting_->gestureID != chord.gestureID && waiting_->chord.name == chord.chord.name;
  if (!repeatsEarlierGesture) {
    waiting_ = chord;
    return;
  }
  waiting_.reset();
  confirmed_ = true;
  repeated_(chord.chord, chord.midis);
}

} // namespace zemtrio
