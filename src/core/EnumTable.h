#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zemtrio {

// One case of an enumeration with its stored raw text and, where it has one, its display label.
template <typename Enum> struct EnumCase {
  Enum value;
  std::string_view text;
  std::string_view label = {};
};

// The one way the system maps enumerations to texts: every case in the order pickers list them, each with its raw
// text (what files and the batch interface hold) and display label.
template <typename Enum, std::size_t Count> struct EnumTable {
  std::array<EnumCase<Enum>, Count> cases;

  constexpr std::array<Enum, Count> all() const {
    std::array<Enum, Count> values{};
    for (std::size_t i = 0; i < Count; ++i) values[i] = cases[i].value;
    return values;
  }

  constexpr std::string_view text(Enum value) const { return find(value).text; }
  constexpr std::string_view label(Enum value) const { return find(value).label; }

  // The case whose raw text is exactly `text`; nothing for any other text.
  constexpr std::optional<Enum> parse(std::string_view raw) const {
    for (const EnumCase<Enum>& entry : cases)
      if (entry.text == raw) return entry.value;
    return std::nullopt;
  }

  // The raw texts for a message: "a, b or c".
  std::string listing() const {
    std::string result;
    for (std::size_t i = 0; i < Count; ++i)
      result += (i == 0 ? "" : i + 1 == Count ? " or " : ", ") + std::string(cases[i].text);
    return result;
  }

private:
  constexpr const EnumCase<Enum>& find(Enum value) const {
    for (const EnumCase<Enum>& entry : cases)
      if (entry.value == value) return entry;
    return cases[0];
  }
};

} // namespace zemtrio
