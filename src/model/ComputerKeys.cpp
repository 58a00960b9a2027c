/*
 * Turns key presses into held notes. A press starts the sound and stores in held_ how it was made;
 * the release finds that record and stops the same sound, even if a keyboard came or went between.
 * Both then hand played_ a time-stamped message, after held_ has changed, so a receiver that asks
 * for notes() sees the new state.
 */
#include "model/ComputerKeys.h"

#include "model/AudibleNotes.h"

#include "midi/MIDIStatus.h"

#include <utility>

namespace zemtrio {

namespace {

MIDIMessage note(std::uint8_t type, int midi, int velocity, std::uint64_t hostTime) {
  return {hostTime, MIDIStatus::of(type, 0), static_cast<std::uint8_t>(midi), static_cast<std::uint8_t>(velocity)};
}

} // namespace

ComputerKeys::ComputerKeys(ModelServices& services, const Clock& clock, const AppSettings& settings,
                           std::function<void(const MIDIMessage&)> played)
    : midi_(*services.midi), audio_(*services.audio), clock_(clock), settings_(settings), played_(std::move(played)) {}

void ComputerKeys::press(int midi) {
  if (midi < 0 || midi > 127 || held_.contains(midi)) return;
  held_.emplace(midi, startSound(midi));
  played_(note(MIDIStatus::noteOn, midi, velocity, clock_.nowHostTime()));
}

void ComputerKeys::release(int midi) {
  const auto found = held_.find(midi);
  if (found == held_.end()) return;
  stopSound(midi, found->second);
  held_.erase(found);
  played_(note(MIDIStatus::noteOff, midi, 0, clock_.nowHostTime()));
}

// release erases the entry it is given, so the first one is fetched afresh each time instead of
// iterating over a changing map.
void ComputerKeys::releaseAll() {
  while (!held_.empty()) release(held_.begin()->first);
}

std::set<int> ComputerKeys::notes() const {
  std::set<int> notes;
  for (const auto& [midi, sound] : held_) notes.insert(midi);
  return notes;
}

ComputerKeys::Sound ComputerKeys::startSound(int midi) {
  if (!settings_.soundEnabled) return {};
  if (!AudibleNotes::onKeyboard(midi_)) return {.voice = audio_.startNote(midi, velocity), .onKeyboard = false};
  midi_.send({note(MIDIStatus::noteOn, midi, velocity, 0)}, 0);
  return {.voice = std::nullopt, .onKeyboard = true};
}

void ComputerKeys::stopSound(int midi, const Sound& sound) {
  if (sound.voice) audio_.stopNote(*sound.voice);
  if (sound.onKeyboard) midi_.send({note(MIDIStatus::noteOff, midi, 0, 0)}, 0);
}

} // namespace zemtrio
