/*
 * Lowers names code point by code point and compares the results, so equality, substring search
 * and ordering share one notion of the same letter.
 */
#include "keyboard/DeviceName.h"

#include "midi/Utf8.h"

#include <cwctype>
#include <locale.h>

namespace zemtrio {

namespace DeviceName {

namespace {

char32_t lowerCase(char32_t value) {
  // Created once, on first use, and kept for the life of the process; a null handle makes letters
  // beyond ASCII come back unchanged.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (value < 0x80) return value >= U'A' && value <= U'Z' ? value + 32 : value;
  return utf8 ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(value), utf8)) : value;
}

} // namespace

std::string folded(std::string_view name) {
  std::string result;
  result.reserve(name.size());
  while (!name.empty()) {
    const Utf8::CodePoint point = Utf8::decode(name);
    if (point.valid)
      Utf8::append(lowerCase(point.value), result);
    else
      result.append(name.substr(0, point.length));
    // The loop ends only if the decoded length is at least 1, for invalid bytes too.
    name.remove_prefix(point.length);
  }
  return result;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) { return folded(a) == folded(b); }

bool containsIgnoringCase(std::string_view name, std::string_view part) {
  return folded(name).find(folded(part)) != std::string::npos;
}

bool lessIgnoringCase(std::string_view a, std::string_view b) { return folded(a) < folded(b); }

} // namespace DeviceName

} // namespace zemtrio
