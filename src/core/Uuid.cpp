#include "core/Uuid.h"

#include <cstdint>
#include <mutex>
#include <random>

namespace zemtrio {

namespace {

// Where each byte's two hexadecimal digits start in the 36-character form.
constexpr std::array<std::size_t, 16> digitPairStarts = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

// Each byte's value as a hexadecimal digit, or -1: a table, since random digits defeat branch prediction.
constexpr std::array<std::int8_t, 256> hexValues = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (std::size_t digit = 0; digit < 10; ++digit) values['0' + digit] = static_cast<std::int8_t>(digit);
  for (std::size_t digit = 0; digit < 6; ++digit) {
    values['a' + digit] = static_cast<std::int8_t>(10 + digit);
    values['A' + digit] = static_cast<std::int8_t>(10 + digit);
  }
  return values;
}();

int hexValue(char c) { return hexValues[static_cast<unsigned char>(c)]; }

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
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
      const std::uint64_t value = engine();
      for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<std::uint8_t>(value >> (8 * j));
    }
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return Uuid(bytes);
}

// Stores hold millions of identifiers, so this is on the path of loading them.
std::optional<Uuid> Uuid::parse(std::string_view text) {
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = hexValue(text[digitPairStarts[i]]);
    const int low = hexValue(text[digitPairStarts[i] + 1]);
    if ((high | low) < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return Uuid(bytes);
}

std::string Uuid::text() const {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) result.push_back('-');
    result.push_back(digits[bytes_[i] >> 4]);
    result.push_back(digits[bytes_[i] & 0x0F]);
  }
  return result;
}

} // namespace zemtrio

std::size_t std::hash<zemtrio::Uuid>::operator()(const zemtrio::Uuid& uuid) const noexcept {
  std::size_t result = 0;
  for (std::uint8_t byte : uuid.bytes()) result = result * 131 + byte;
  return result;
}
