#include "theory/Ukulele.h"

#include "theory/ChordEngine.h"
#include "theory/NoteNaming.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>

namespace zemtrio {

namespace Ukulele {

namespace {

constexpr int fretCount = 13; // frets 0...12

struct Options {
  std::array<int, fretCount> frets{};
  int count = 0;
};

} // namespace

Frets fingering(std::string_view name) {
  const std::vector<int> tones = ChordEngine::pitchClasses(name);
  if (tones.empty()) return {};
  // pitchClasses succeeded, so the name parses.
  const int root = ChordEngine::parse(name)->root;

  std::uint16_t toneMask = 0;
  for (int tone : tones) toneMask = static_cast<std::uint16_t>(toneMask | (1u << tone));
  const int toneCount = std::popcount(toneMask);

  std::array<Options, 4> options{};
  for (std::size_t s = 0; s < 4; ++s)
    for (int fret = 0; fret < fretCount; ++fret)
      if (toneMask & (1u << NoteNaming::pitchClassOf(strings[s] + fret)))
        options[s].frets[static_cast<std::size_t>(options[s].count++)] = fret;

  // Exhaustive depth-first search in the defined order (string 0 outermost, frets ascending), keeping the
  // first combination of smallest cost. The enumeration is small (at most a few thousand combinations), so
  // no pruning is needed; the cost is evaluated incrementally per loop level.
  int bestCost = INT_MAX;
  std::array<int, 4> best{};
  for (int i0 = 0; i0 < options[0].count; ++i0) {
    const int f0 = options[0].frets[static_cast<std::size_t>(i0)];
    for (int i1 = 0; i1 < options[1].count; ++i1) {
      const int f1 = options[1].frets[static_cast<std::size_t>(i1)];
      for (int i2 = 0; i2 < options[2].count; ++i2) {
        const int f2 = options[2].frets[static_cast<std::size_t>(i2)];
        for (int i3 = 0; i3 < options[3].count; ++i3) {
          const int f3 = options[3].frets[static_cast<std::size_t>(i3)];
          const std::array<int, 4> frets = {f0, f1, f2, f3};
          std::uint16_t sounded = 0;
          int lowFret = INT_MAX;
          int highFret = 0;
          int sum = 0;
          int maxFret = 0;
          int lowestNote = INT_MAX;
          for (std::size_t s = 0; s < 4; ++s) {
            const int fret = frets[s];
            const int note = strings[s] + fret;
            sounded = static_cast<std::uint16_t>(sounded | (1u << (note % 12)));
            if (fret > 0) {
              lowFret = std::min(lowFret, fret);
              highFret = std::max(highFret, fret);
            }
            sum += fret;
            maxFret = std::max(maxFret, fret);
            lowestNote = std::min(lowestNote, note);
          }
          const int missing = toneCount - std::popcount(static_cast<std::uint16_t>(sounded & toneMask));
          const int span = lowFret == INT_MAX ? 0 : highFret - lowFret;
          const int cost = 1000 * missing + 12 * span + 2 * sum + maxFret + (lowestNote % 12 == root ? 0 : 4);
          if (cost < bestCost) {
            bestCost = cost;
            best = frets;
          }
        }
      }
    }
  }
  if (bestCost == INT_MAX) return {}; // some string has no option (cannot happen: 13 frets cover every pitch class)
  return {best[0], best[1], best[2], best[3]};
}

std::vector<int> fingeringMIDIs(std::string_view name) {
  const Frets frets = fingering(name);
  std::vector<int> result;
  for (std::size_t s = 0; s < 4; ++s)
    if (frets[s]) result.push_back(strings[s] + *frets[s]);
  return result;
}

std::vector<int> ringingMIDIs(const Frets& frets) {
  if (std::none_of(frets.begin(), frets.end(), [](const std::optional<int>& fret) { return fret.has_value(); }))
    return {};
  std::vector<int> result;
  result.reserve(4);
  // 64-bit so that an out-of-range fret cannot overflow; the conversion back wraps (C++20).
  for (std::size_t s = 0; s < 4; ++s)
    result.push_back(static_cast<int>(std::int64_t{strings[s]} + frets[s].value_or(0)));
  return result;
}

std::optional<UkuleleCell> place(int midi) {
  std::optional<UkuleleCell> chosen;
  for (std::size_t s = 0; s < 4; ++s) {
    // Compare before subtracting so that an extreme note cannot overflow.
    if (midi < strings[s] || midi > strings[s] + 12) continue;
    const int fret = midi - strings[s];
    if (!chosen || fret < chosen->fret) chosen = UkuleleCell{static_cast<int>(s), fret};
  }
  return chosen;
}

} // namespace Ukulele

} // namespace zemtrio
