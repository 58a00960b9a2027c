/*
 * Decodes, checks and writes UTF-8 one code point at a time. Validation walks the text through the
 * decoder and stops at the first bad sequence.
 */
#include "midi/Utf8.h"

namespace zemtrio {

namespace Utf8 {

CodePoint decode(std::string_view text) noexcept {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1, true};
  // 0xC0, 0xC1 and bytes from 0xF5 get length 0, as they could only start overlong forms or values
  // beyond the range; so do continuation bytes.
  const std::size_t length = lead >= 0xF0 && lead < 0xF5   ? 4
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                                                           : 0;
  if (length == 0 || text.size() < length) return {};
  // Keeps the lead byte's payload bits: for length 3 the mask is 0xFF >> 4 = 0x0F.
  char32_t value = lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return {};
    value = (value << 6) | (next & 0x3F);
  }
  // Two-byte forms need no test here, because leads below 0xC2 are already refused.
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
  return {value, length, true};
}

bool isValid(std::string_view text) noexcept {
  while (!text.empty()) {
    const CodePoint point = decode(text);
    if (!point.valid) return false;
    // A valid point is at least one byte long, so the loop always ends.
    text.remove_prefix(point.length);
  }
  return true;
}

void append(char32_t value, std::string& text) {
  if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) value = 0xFFFD;
  // Each branch writes a lead byte and then six bits per byte: U+20AC becomes E2 82 AC.
  auto byte = [&text](char32_t bits) { text.push_back(static_cast<char>(bits)); };
  if (value < 0x80) {
    byte(value);
  } else if (value < 0x800) {
    byte(0xC0 | (value >> 6));
    byte(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    byte(0xE0 | (value >> 12));
    byte(0x80 | ((value >> 6) & 0x3F));
    byte(0x80 | (value & 0x3F));
  } else {
    byte(0xF0 | (value >> 18));
    byte(0x80 | ((value >> 12) & 0x3F));
    byte(0x80 | ((value >> 6) & 0x3F));
    byte(0x80 | (value & 0x3F));
  }
}

} // namespace Utf8

} // namespace zemtrio
