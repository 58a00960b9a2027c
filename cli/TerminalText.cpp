/*
 * Copies text code point by code point into a new string, replacing control characters,
 * backslashes and malformed bytes with visible escapes.
 */
#include "TerminalText.h"

#include "midi/Utf8.h"

#include <array>
#include <cstdio>

namespace zemtrio {

namespace TerminalText {

namespace {

void appendHex(const char* prefix, unsigned value, int digits, std::string& text) {
  // The longest result here is a prefix and four digits, six characters, so twelve bytes suffice.
  std::array<char, 12> written{};
  std::snprintf(written.data(), written.size(), "%s%0*x", prefix, digits, value);
  text += written.data();
}

void appendEscape(char32_t value, std::string& text) {
  switch (value) {
  case U'\n':
    text += "\\n";
    return;
  case U'\r':
    text += "\\r";
    return;
  case U'\t':
    text += "\\t";
    return;
  case U'\x1b':
    text += "\\e";
    return;
  case U'\\':
    text += "\\\\";
    return;
  default:
    if (value < 0x80)
      appendHex("\\x", static_cast<unsigned>(value), 2, text);
    else
      appendHex("\\u", static_cast<unsigned>(value), 4, text);
  }
}

bool isControl(char32_t value) { return value < 0x20 || value == 0x7f || (value >= 0x80 && value <= 0x9f); }

} // namespace

std::string escaped(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const Utf8::CodePoint point = Utf8::decode(text);
    // The cast to unsigned char matters where char is signed: byte 0xff would otherwise widen to
    // ffffffff. Only the front byte is written, so an invalid point must have length 1.
    if (!point.valid)
      appendHex("\\x", static_cast<unsigned char>(text.front()), 2, shown);
    else if (isControl(point.value) || point.value == U'\\')
      appendEscape(point.value, shown);
    else
      shown.append(text.substr(0, point.length));
    text.remove_prefix(point.length);
  }
  return shown;
}

} // namespace TerminalText

} // namespace zemtrio
