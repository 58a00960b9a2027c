#pragma once

#include <cstdint>
#include <string_view>

namespace zemtrio {

// Unique ids for MIDI devices and endpoints that stay the same across runs and machines: the 32-bit FNV-1a
// hash of the name, taken as a signed number.
namespace MIDIUniqueID {

std::int32_t of(std::string_view ownerName) noexcept;
// Of "owner:name", so that the endpoints of one owner differ.
std::int32_t ofEndpoint(std::string_view ownerName, std::string_view name) noexcept;

} // namespace MIDIUniqueID

} // namespace zemtrio
