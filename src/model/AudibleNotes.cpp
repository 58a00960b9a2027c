/*
 * Answers yes only for a connected MIDI keyboard that has a destination.
 */
#include "model/AudibleNotes.h"

namespace zemtrio {

bool AudibleNotes::onKeyboard(const MIDIService& midi) {
  const std::optional<MIDIDevice>& device = midi.connectedDevice();
  return device && device->destination;
}

} // namespace zemtrio
