#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zemtrio {

// A record identifier: random version-4 UUIDs, written as canonical 36-character upper-case text.
class Uuid {
public:
  Uuid() = default;
  explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

  // A fresh random identifier; thread-safe.
  static Uuid random();
  // Strict: 8-4-4-4-12 hexadecimal digits with hyphens, either case; anything else gives nothing.
  static std::optional<Uuid> parse(std::string_view text);

  std::string text() const;
  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

  auto operator<=>(const Uuid&) const = default;

private:
  std::array<std::uint8_t, 16> bytes_{};
};

} // namespace zemtrio

template <> struct std::hash<zemtrio::Uuid> { std::size_t operator()(const zemtrio::Uuid& uuid) const noexcept; };
