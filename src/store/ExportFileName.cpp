#include "store/ExportFileName.h"

#include <cwctype>
#include <locale.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zemtrio {

namespace ExportFileName {

namespace {

constexpr std::size_t longestStem = 200;

struct CodePoint {
  char32_t value = 0;
  std::size_t length = 1;
  bool valid = false;
};

// One UTF-8 sequence at the start of `text`; an invalid byte is a one-byte separator.
CodePoint decode(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1, true};
  const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || text.size() < length) return {};
  char32_t value = lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return {};
    value = (value << 6) | (next & 0x3F);
  }
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
  return {value, length, true};
}

// Letters and digits by Unicode's classes, through the C.UTF-8 locale of the C library; ASCII alone where
// that locale is missing.
bool isLetterOrDigit(char32_t value) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (value < 0x80)
    return (value >= U'0' && value <= U'9') || (value >= U'A' && value <= U'Z') || (value >= U'a' && value <= U'z');
  return utf8 && iswalnum_l(static_cast<wint_t>(value), utf8) != 0;
}

} // namespace

std::string forLoopName(const std::string& loopName) {
  std::string stem;
  bool pieceOpen = false;
  for (std::string_view rest = loopName; !rest.empty();) {
    const CodePoint point = decode(rest);
    const std::string_view bytes = rest.substr(0, point.length);
    rest.remove_prefix(point.length);
    if (!point.valid || !isLetterOrDigit(point.value)) {
      pieceOpen = false;
      continue;
    }
    const std::size_t added = bytes.size() + (!pieceOpen && !stem.empty() ? 1 : 0);
    if (stem.size() + added > longestStem) break;
    if (!pieceOpen && !stem.empty()) stem += '-';
    stem += bytes;
    pieceOpen = true;
  }
  return (stem.empty() ? std::string(fallback) : stem) + ".mid";
}

} // namespace ExportFileName

} // namespace zemtrio
