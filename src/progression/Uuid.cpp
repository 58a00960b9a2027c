/*
 * Creates random version 4 UUIDs, converts them to and from 36-character text, and hashes them.
 * random draws from one engine shared by all callers under a mutex. parse and text use the same
 * byte order and hyphen places, so written text reads back as the same value.
 */
#include "progression/Uuid.h"

#include <mutex>
#include <random>

namespace zemtrio {

namespace {

constexpr std::array<std::size_t, 4> hyphenPositions = {8, 13, 18, 23};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isHyphenPosition(std::size_t i) {
  for (std::size_t position : hyphenPositions)
    if (position == i) return true;
  return false;
}

} // namespace

Uuid Uuid::random() {
  static std::mutex mutex;
  // Seeded from 256 bits of the system's entropy: one 32-bit seed would allow only 2^32 identifier sequences, so
  // two runs of the program would collide after some tens of thousands of starts.
  static std::mt19937_64 engine = [] {
    std::random_device device;
    std::seed_seq seeds{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seeds);
  }();
  std::array<std::uint8_t, 16> bytes{};
  {
    // Only the engine is shared, so the lock covers just the two 64-bit draws that fill the 16
    // bytes.
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
      const std::uint64_t value = engine();
      for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<std::uint8_t>(value >> (8 * j));
    }
  }
  // Sets the version nibble to 4 and the top two variant bits to 10: bytes of 0xFF become 0x4F and
  // 0xBF. The other 122 bits stay random.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return Uuid(bytes);
}

// Accepts either letter case, though text writes capitals.
std::optional<Uuid> Uuid::parse(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isHyphenPosition(i)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int value = hexValue(text[i]);
    if (value < 0) return std::nullopt;
    // The high nibble comes first: "A7" gives 0xA0, then 0xA7. The OR relies on the bytes starting
    // at zero.
    bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] | (value << (nibble % 2 == 0 ? 4 : 0)));
    ++nibble;
  }
  return Uuid(bytes);
}

std::string Uuid::text() const {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // Counted in bytes here: four bytes are eight digits, which puts the first hyphen at character
    // 8.
    if (i == 4 || i == 6 || i == 8 || i == 10) result.push_back('-');
    result.push_back(digits[bytes_[i] >> 4]);
    result.push_back(digits[bytes_[i] & 0x0F]);
  }
  return result;
}

} // namespace zemtrio

std::size_t std::hash<zemtrio::Uuid>::operator()(const zemtrio::Uuid& uuid) const noexcept {
  std::size_t result = 0;
  // Unsigned overflow simply wraps, and byte order affects the result.
  for (std::uint8_t byte : uuid.bytes()) result = result * 131 + byte;
  return result;
}
