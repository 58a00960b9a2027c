// The keyboard's play-it-twice gesture alone, on the virtual clock: keys pressed and let go at given moments, and
// the chords it asks to append, with when and with which notes.

#include "model/ChordGesture.h"

#include "platform/runtime/ManualExecutor.h"
#include "platform/runtime/VirtualClock.h"
#include "theory/ChordEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

const std::vector<int> C = {60, 64, 67};
// The same tones as C with E lowest, which gets a different name.
const std::vector<int> COverE = {64, 67, 72};
const std::vector<int> Am = {57, 60, 64};
const std::vector<int> Cmaj7 = {60, 64, 67, 71};

// A chord the gesture asked to append; its time to the clock's tick.
struct Appended {
  std::string name;
  double at = 0;
  std::vector<int> midis;
  bool operator==(const Appended& other) const {
    // Name and notes must match exactly; the time may differ by the rounding of the clock's steps.
    return name == other.name && std::abs(at - other.at) < 1e-6 && midis == other.midis;
  }
};

std::ostream& operator<<(std::ostream& stream, const Appended& appended) {
  stream << appended.name << " at " << appended.at << " from";
  for (int note : appended.midis) stream << ' ' << note;
  return stream;
}

// What the hands (or the model) do at a moment.
struct Step {
  // confirmByHand and reset carry no notes: they go straight to the gesture and leave the held
  // keys as they are.
  enum class Kind { press, release, confirmByHand, reset };
  Kind kind;
  double at;
  std::vector<int> notes;
};

Step press(double at, std::vector<int> notes) { return {Step::Kind::press, at, std::move(notes)}; }
Step release(double at, std::vector<int> notes) { return {Step::Kind::release, at, std::move(notes)}; }
Step confirmByHand(double at) { return {Step::Kind::confirmByHand, at, {}}; }
Step reset(double at) { return {Step::Kind::reset, at, {}}; }

// The keyboard's keys, one message at a time, as the model hands them to the gesture; chords named in C.
struct Hands {
  // The order of the members matters: gesture is built last, on main, which needs clock, and is
  // destroyed first, while both still exist. The second callback keeps this object's address, so a
  // Hands must stay where it was made.
  VirtualClock clock;
  ManualExecutor main{clock};
  std::set<int> held;
  std::vector<Appended> appended;
  std::unique_ptr<ChordGesture> gesture = std::make_unique<ChordGesture>(
      main, [](const std::vector<int>& midis) { return ChordEngine::detect(midis, "C", false); },
      [this](const DetectedChord& chord, const std::vector<int>& midis) {
        appended.push_back({chord.name, clock.nowSeconds(), midis});
      });

  void perform(const Step& step) {
    // Steps must be given in time order. Timers due before the step fire on the way, so a chord
    // can be appended between two steps: C pressed at 0.25 and released at 2 is recorded at 0.6.
    clock.advance(step.at - clock.nowSeconds());
    switch (step.kind) {
    case Step::Kind::press:
      for (int note : step.notes) {
        // Read before the insert: only a key pressed while none is down starts a new gesture.
        const bool first = held.empty();
        held.insert(note);
        // The set hands the keys over in ascending order, so striking 67, 64, 60 ends with the
        // same list as C.
        gesture->keyDown({held.begin(), held.end()}, first);
      }
      break;
    case Step::Kind::release:
      for (int note : step.notes) {
        held.erase(note);
        // True only for the last key up, so releasing a chord of three ends the gesture at the
        // third call.
        gesture->keyUp(held.empty());
      }
      break;
    case Step::Kind::confirmByHand:
      gesture->confirmedByHand();
      break;
    case Step::Kind::reset:
      gesture->reset();
      break;
    }
  }
};

} // namespace

TEST(ChordGesture, AChordJoinsWhenTheNextGestureNamesItAgain) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<Appended> expected;
  };
  // A chord settles 0.35 s after it is struck: pressed at 0.25, it counts at 0.6. Letting all keys
  // go before that counts it at once. Two gestures in a row with one name give one append and are
  // then used up, so a third C only waits and a fourth completes the next pair. In the last case B
  // joins keys held from before the reset, so that gesture is ignored; Cmaj7 waits from 0.5 and
  // joins at 0.7.
  const std::vector<Case> cases = {
      {"C twice, each let go before it settles: at the second release",
       {press(0, C), release(0.1, C), press(0.25, C), release(0.35, C)},
       {{"C", 0.35, C}}},
      {"C, then C held: once it has settled, still held",
       {press(0, C), release(0.1, C), press(0.25, C), release(2, C)},
       {{"C", 0.6, C}}},
      {"C held past settling, then C let go at once",
       {press(0, C), release(0.5, C), press(0.6, C), release(0.65, C)},
       {{"C", 0.65, C}}},
      {"C three times: the third only waits",
       {press(0, C), release(0.1, C), press(0.2, C), release(0.3, C), press(0.4, C), release(0.5, C)},
       {{"C", 0.3, C}}},
      {"C four times: twice C",
       {press(0, C), release(0.1, C), press(0.2, C), release(0.3, C), press(0.4, C), release(0.5, C), press(0.6, C),
        release(0.7, C)},
       {{"C", 0.3, C}, {"C", 0.7, C}}},
      {"C, Am, C: no chord follows itself",
       {press(0, C), release(0.1, C), press(0.2, Am), release(0.3, Am), press(0.4, C), release(0.5, C)},
       {}},
      {"C, then C over E: another name", {press(0, C), release(0.1, C), press(0.2, COverE), release(0.3, COverE)}, {}},
      {"C, a single note that names nothing, C: the nameless gesture leaves C waiting",
       {press(0, C), release(0.1, C), press(0.2, {62}), release(0.3, {62}), press(0.4, C), release(0.5, C)},
       {{"C", 0.5, C}}},
      {"C struck key by key within the settle time, twice: the notes on the way do not count",
       {press(0, {60}), press(0.1, {64}), press(0.2, {67}), release(0.3, C), press(0.4, {67}), press(0.5, {64}),
        press(0.6, {60}), release(0.7, C)},
       {{"C", 0.7, C}}},
      {"one gesture, a key lifted and pressed again while the others stay down: it counts once",
       {press(0, C), release(0.5, {67}), press(0.5, {67}), release(1.0, C)},
       {}},
      {"C settles, B joins it (Cmaj7 settles), then Cmaj7: what the keys name last counts",
       {press(0, C), press(0.5, {71}), release(1.0, Cmaj7), press(1.2, Cmaj7), release(1.3, Cmaj7)},
       {{"Cmaj7", 1.3, Cmaj7}}},
      {"the chord confirmed by hand mid-gesture: that gesture gives nothing, and no chord waits",
       {press(0, C), release(0.1, C), press(0.2, C), confirmByHand(0.25), release(0.6, C), press(0.7, C),
        release(0.8, C), press(0.9, C), release(1.0, C)},
       {{"C", 1.0, C}}},
      {"reset forgets the chord that waited",
       {press(0, C), release(0.1, C), reset(0.15), press(0.2, C), release(0.3, C), press(0.4, C), release(0.5, C)},
       {{"C", 0.5, C}}},
      {"keys pressed while keys held from before a reset count for nothing until all are let go",
       {press(0, C), reset(0.1), press(0.2, {71}), release(0.3, Cmaj7), press(0.4, Cmaj7), release(0.5, Cmaj7),
        press(0.6, Cmaj7), release(0.7, Cmaj7)},
       {{"Cmaj7", 0.7, Cmaj7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hands hands;
    for (const Step& step : c.steps) hands.perform(step);
    // Lets any timer still running fire, so that a chord appended too late shows up as well.
    hands.clock.advance(1);
    EXPECT_EQ(hands.appended, c.expected);
  }
}

TEST(ChordGesture, ASettlingChordOfAGestureThatIsGoneNeverJoins) {
  Hands hands;
  hands.perform(press(0, C));
  hands.perform(release(0.1, C));
  hands.perform(press(0.2, C));
  // Three keyDown calls for this chord must leave one timer running, not one for each key.
  ASSERT_EQ(hands.clock.pendingCount(), 1U) << "the second C settles";
  // The gesture is held by pointer so that it can be destroyed here while the clock lives on; a
  // timer left behind would call into an object that is gone.
  hands.gesture = nullptr;
  EXPECT_EQ(hands.clock.pendingCount(), 0U) << "the settling timer went with it";
  hands.clock.advance(1);
  EXPECT_TRUE(hands.appended.empty());
}

} // namespace zemtrio
