#pragma once

#include <map>
#include <optional>

namespace zemtrio {

// The computer keyboard as a piano, as trackers lay it out: the bottom letter row (Z S X D C V G B H N J M ,)
// plays one octave from C, the top row (Q 2 W 3 E R 5 T 6 Y 7 U I) the octave above; the arrows left and right
// shift both rows by an octave. A key plays its note from going down to coming up; the note is the one of the
// octave it went down in, however the rows shift meanwhile. Keys are Qt's key codes.
class ComputerKeyboard {
public:
  static constexpr int lowestOctave = 1;
  static constexpr int highestOctave = 6;

  // The note a key plays, none for a key of neither row; the bottom row starts at C of octave().
  std::optional<int> noteFor(int key) const;
  // A key went down: the note it starts; none for a key of neither row, or one down already.
  std::optional<int> press(int key);
  // A key came up: the note it started; none for a key that started none.
  std::optional<int> release(int key);
  // Every key counts as up again (their releases may never come: the window lost the keyboard).
  void releaseAll() noexcept { down_.clear(); }
  // Both rows an octave lower or higher; false (and nothing changes) at either end or for another key.
  bool shiftFor(int key);
  // The octave of the bottom row's C (3: C3, MIDI 48).
  int octave() const noexcept { return octave_; }

private:
  int octave_ = 3;
  // The keys down, and the note each started.
  std::map<int, int> down_;
};

} // namespace zemtrio
