/*
 * Hashes names byte by byte, running several parts through one state as if they were a single
 * string, so nothing is allocated.
 */
#include "platform/midi/MIDIUniqueID.h"

#include <initializer_list>

namespace zemtrio {

namespace MIDIUniqueID {

namespace {

constexpr std::uint32_t offsetBasis = 2166136261U;
constexpr std::uint32_t prime = 16777619U;

std::int32_t hash(std::initializer_list<std::string_view> parts) noexcept {
  std::uint32_t value = offsetBasis;
  for (std::string_view part : parts)
    for (char c : part) value = (value ^ static_cast<std::uint8_t>(c)) * prime;
  return static_cast<std::int32_t>(value);
}

} // namespace

std::int32_t of(std::string_view ownerName) noexcept { return hash({ownerName}); }

std::int32_t ofEndpoint(std::string_view ownerName, std::string_view name) noexcept {
  return hash({ownerName, ":", name});
}

} // namespace MIDIUniqueID

} // namespace zemtrio
