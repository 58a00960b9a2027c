#pragma once

#include <cstdint>

namespace zemtrio {

// Controller numbers of control change messages the system sends or reads.
namespace MIDIController {

inline constexpr std::uint8_t sustainPedal = 64;
inline constexpr std::uint8_t allSoundOff = 120;
inline constexpr std::uint8_t allNotesOff = 123;

} // namespace MIDIController

} // namespace zemtrio
