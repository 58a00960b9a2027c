#include "store/ExportFileName.h"

#include "midi/Utf8.h"

#include <cwctype>
#include <locale.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zemtrio {

namespace ExportFileName {

namespace {

constexpr std::size_t mostCharacters = 100;
// So that the file and its temporary twin fit a file name (255 bytes) whatever the characters.
constexpr std::size_t mostBytes = 200;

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
  std::size_t characters = 0;
  bool pieceOpen = false;
  for (std::string_view rest = loopName; !rest.empty();) {
    const Utf8::CodePoint point = Utf8::decode(rest);
    const std::string_view bytes = rest.substr(0, point.length);
    rest.remove_prefix(point.length);
    if (!point.valid || !isLetterOrDigit(point.value)) {
      pieceOpen = false;
      continue;
    }
    const std::size_t separator = !pieceOpen && !stem.empty() ? 1 : 0;
    if (characters + separator + 1 > mostCharacters || stem.size() + separator + bytes.size() > mostBytes) break;
    if (!pieceOpen && !stem.empty()) stem += '-';
    stem += bytes;
    characters += separator + 1;
    pieceOpen = true;
  }
  return (stem.empty() ? std::string(fallback) : stem) + ".mid";
}

} // namespace ExportFileName

} // namespace zemtrio
