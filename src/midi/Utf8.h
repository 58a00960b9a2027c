#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zemtrio {

// The one UTF-8 decoder of the system: well-formed sequences only (no overlong forms, no surrogates, nothing
// beyond U+10FFFF).
namespace Utf8 {

struct CodePoint {
  char32_t value = 0;
  // Bytes taken: the sequence's length, or 1 for a byte that starts no well-formed sequence.
  std::size_t length = 1;
  bool valid = false;
};

// The code point at the start of `text`, which must not be empty.
CodePoint decode(std::string_view text) noexcept;

// Whether all of `text` is well-formed UTF-8.
bool isValid(std::string_view text) noexcept;

// Appends the UTF-8 bytes of a code point (U+FFFD for a surrogate or anything beyond U+10FFFF).
void append(char32_t value, std::string& text);

} // namespace Utf8

} // namespace zemtrio
