#include "theory/RomanNumeral.h"

#include "theory/ChordEngine.h"
#include "theory/NoteNaming.h"
#include "theory/Scale.h"
#include "theory/StrictSpelling.h"

#include <array>

namespace zemtrio {

namespace RomanNumeral {

namespace {

constexpr std::array<std::string_view, 7> upperBases = {"I", "II", "III", "IV", "V", "VI", "VII"};
constexpr std::array<std::string_view, 7> lowerBases = {"i", "ii", "iii", "iv", "v", "vi", "vii"};
constexpr std::string_view diminished = "°";
// Written with its seventh, as the half-diminished chord always has one.
constexpr std::string_view halfDiminished = "ø7";
constexpr std::string_view halfDiminishedSign = "ø";
constexpr std::string_view augmented = "+";

int tonicPitchClass(const KeyState& key) { return NoteNaming::pitchClass(key.tonic).value_or(0); }

// How a suffix reads in a numeral: the case, the quality's sign and what follows it.
struct NumeralQuality {
  bool upper = true;
  std::string_view sign;
  std::string_view rest;
};

NumeralQuality qualityOf(std::string_view suffix) {
  if (suffix.starts_with("maj")) return {true, {}, suffix};
  if (suffix.starts_with("m7b5")) return {false, halfDiminished, suffix.substr(4)};
  if (suffix.starts_with("dim")) return {false, diminished, suffix.substr(3)};
  if (suffix.starts_with("aug")) return {true, augmented, suffix.substr(3)};
  if (suffix.starts_with('m')) return {false, {}, suffix.substr(1)};
  return {true, {}, suffix};
}

// The quality's word followed by the rest, appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about
// "dim" + std::string.
std::string suffix(std::string_view quality, std::string_view rest) {
  std::string text(quality);
  text += rest;
  return text;
}

// The suffix a numeral's case, sign and rest stand for; nothing for a sign the case does not take.
std::optional<std::string> suffixOf(bool upper, std::string_view rest) {
  if (upper) {
    if (rest.starts_with(augmented)) return suffix("aug", rest.substr(augmented.size()));
    if (rest.starts_with(diminished) || rest.starts_with(halfDiminishedSign)) return std::nullopt;
    return std::string(rest);
  }
  if (rest.starts_with(diminished)) return suffix("dim", rest.substr(diminished.size()));
  if (rest.starts_with(halfDiminished)) return suffix("m7b5", rest.substr(halfDiminished.size()));
  if (rest.starts_with(augmented)) return std::nullopt;
  return suffix("m", rest);
}

// The longest degree base the text starts with, in one case; the degree index and whether it is upper case.
struct Base {
  int degree = 0;
  bool upper = true;
  std::size_t length = 0;
};

std::optional<Base> baseOf(std::string_view text) {
  std::optional<Base> found;
  for (std::size_t i = 0; i < 7; ++i) {
    for (bool upper : {true, false}) {
      const std::string_view base = upper ? upperBases[i] : lowerBases[i];
      if (text.starts_with(base) && (!found || base.size() > found->length))
        found = Base{static_cast<int>(i), upper, base.size()};
    }
  }
  return found;
}

} // namespace

std::optional<std::string> of(std::string_view chordName, const KeyState& key) {
  const auto parsed = ChordEngine::parse(chordName);
  if (!parsed) return std::nullopt;
  const int offset = NoteNaming::pitchClassOf(parsed->root - tonicPitchClass(key));
  const int degree = StrictSpelling::harmonicChromaticDegree(offset);
  const int alteration = offset - Scale::offsets(key.mode)[static_cast<std::size_t>(degree)];
  const NumeralQuality quality = qualityOf(parsed->suffix);

  std::string numeral;
  if (alteration != 0) numeral += alteration < 0 ? 'b' : '#';
  numeral += (quality.upper ? upperBases : lowerBases)[static_cast<std::size_t>(degree)];
  numeral += quality.sign;
  numeral += quality.rest;
  return numeral;
}

std::optional<std::string> chordName(std::string_view numeral, const KeyState& key) {
  int alteration = 0;
  if (numeral.starts_with('b') || numeral.starts_with('#')) {
    alteration = numeral.front() == 'b' ? -1 : 1;
    numeral.remove_prefix(1);
  }
  const auto base = baseOf(numeral);
  // What follows the base is the chord's quality and extension, never more numeral letters ("IIV", "Vi").
  if (!base || numeral.substr(base->length).find_first_of("IViv") == 0) return std::nullopt;
  const auto chordSuffix = suffixOf(base->upper, numeral.substr(base->length));
  if (!chordSuffix) return std::nullopt;
  const int root = tonicPitchClass(key) + Scale::offsets(key.mode)[static_cast<std::size_t>(base->degree)] + alteration;
  return StrictSpelling::spell(root, key) + *chordSuffix;
}

} // namespace RomanNumeral

} // namespace zemtrio
