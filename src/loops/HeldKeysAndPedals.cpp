/*
 * Offers each message to the held keys first, then tracks the sustain pedal by channel.
 */
#include "loops/HeldKeysAndPedals.h"

#include "midi/MIDIController.h"
#include "midi/MIDIStatus.h"

namespace zemtrio {

void HeldKeysAndPedals::take(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  if (keys_.take({0, status, data1, data2})) return;
  if (MIDIStatus::type(status) != MIDIStatus::controlChange || data1 != MIDIController::sustainPedal) return;
  // Repeated down values leave one entry; value 0 removes it.
  if (data2 > 0)
    pedalChannels_.insert(MIDIStatus::channel(status));
  else
    pedalChannels_.erase(MIDIStatus::channel(status));
}

} // namespace zemtrio
