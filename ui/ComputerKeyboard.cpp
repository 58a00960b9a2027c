/*
 * Turns Qt key codes into MIDI note numbers over two letter rows and remembers which note each
 * held key began. noteFor works from a fixed table and the current octave, press files the note in
 * down_, and release hands back that filed note.
 */
#include "ui/ComputerKeyboard.h"

#include <Qt>

#include <array>
#include <utility>

namespace zemtrio {

namespace {

// Each key and its semitones above the bottom row's C.
constexpr std::array<std::pair<int, int>, 26> keyOffsets{{
    {Qt::Key_Z, 0},  {Qt::Key_S, 1},  {Qt::Key_X, 2},  {Qt::Key_D, 3},  {Qt::Key_C, 4},      {Qt::Key_V, 5},
    {Qt::Key_G, 6},  {Qt::Key_B, 7},  {Qt::Key_H, 8},  {Qt::Key_N, 9},  {Qt::Key_J, 10},     {Qt::Key_M, 11},
    {Qt::Key_Comma, 12},
    {Qt::Key_Q, 12}, {Qt::Key_2, 13}, {Qt::Key_W, 14}, {Qt::Key_3, 15}, {Qt::Key_E, 16},     {Qt::Key_R, 17},
    {Qt::Key_5, 18}, {Qt::Key_T, 19}, {Qt::Key_6, 20}, {Qt::Key_Y, 21}, {Qt::Key_7, 22},     {Qt::Key_U, 23},
    {Qt::Key_I, 24},
}};

} // namespace

std::optional<int> ComputerKeyboard::noteFor(int key) const {
  // At octave 3, E (offset 16) gives (3 + 1) * 12 + 16 = 64.
  for (const auto& [code, offset] : keyOffsets)
    if (code == key) return (octave_ + 1) * 12 + offset;
  return std::nullopt;
}

std::optional<int> ComputerKeyboard::press(int key) {
  const std::optional<int> note = noteFor(key);
  // emplace leaves an existing entry alone, so an auto-repeated press starts nothing and the first
  // note stays filed for release.
  if (!note || !down_.emplace(key, *note).second) return std::nullopt;
  return note;
}

std::optional<int> ComputerKeyboard::release(int key) {
  const auto found = down_.find(key);
  if (found == down_.end()) return std::nullopt;
  const int note = found->second;
  down_.erase(found);
  return note;
}

bool ComputerKeyboard::shiftFor(int key) {
  const int by = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
  if (by == 0 || octave_ + by < lowestOctave || octave_ + by > highestOctave) return false;
  octave_ += by;
  return true;
}

} // namespace zemtrio
