/*
 * Ranks likely next chords by working on scale degrees 0-6 instead of chord names. The history is
 * reduced to degrees through the parsed root, each candidate degree is scored from constant weight
 * tables and loop templates, and the best ones are turned back into a chord name and a numeral.
 * The degree and label helpers can also be called alone, since nothing here keeps state between
 * calls.
 */
#include "theory/SuggestionEngine.h"

#include "theory/ChordEngine.h"
#include "theory/KeySignature.h"
#include "theory/NoteNaming.h"
#include "theory/RomanNumeral.h"
#include "theory/Scale.h"
#include "theory/StrictSpelling.h"

#include <algorithm>
#include <array>

namespace zemtrio {

namespace SuggestionEngine {

namespace {

using Row = std::array<double, 7>;
using Matrix = std::array<Row, 7>;

// Base weight of each degree, which ranks the candidates alone when the history holds no degree of
// the scale.
constexpr Row majorPrior = {5, 3, 2, 4, 4, 4, 1};
constexpr Row minorPrior = {5, 1, 3, 4, 3, 4, 4};

// transitions[from][to]; pairs not listed weigh 0.
constexpr Matrix majorTransitions = {{
    {0, 3, 2, 5, 6, 5, 0}, // 0 -> 4 (6), 5 (5), 3 (5), 1 (3), 2 (2)
    {2, 0, 0, 0, 6, 0, 3}, // 1 -> 4 (6), 6 (3), 0 (2)
    {2, 0, 0, 3, 0, 5, 0}, // 2 -> 5 (5), 3 (3), 0 (2)
    {5, 3, 0, 0, 5, 3, 0}, // 3 -> 0 (5), 4 (5), 1 (3), 5 (3)
    {6, 0, 0, 2, 0, 4, 0}, // 4 -> 0 (6), 5 (4), 3 (2)
    {2, 4, 0, 5, 3, 0, 0}, // 5 -> 3 (5), 1 (4), 4 (3), 0 (2)
    {5, 0, 3, 0, 0, 0, 0}, // 6 -> 0 (5), 2 (3)
}};

constexpr Matrix minorTransitions = {{
    {0, 0, 3, 4, 4, 5, 5}, // 0 -> 5 (5), 6 (5), 3 (4), 4 (4), 2 (3)
    {3, 0, 0, 0, 5, 0, 0}, // 1 -> 4 (5), 0 (3)
    {0, 0, 0, 3, 0, 5, 4}, // 2 -> 5 (5), 6 (4), 3 (3)
    {5, 0, 0, 0, 4, 0, 3}, // 3 -> 0 (5), 4 (4), 6 (3)
    {6, 0, 0, 0, 0, 3, 0}, // 4 -> 0 (6), 5 (3)
    {2, 0, 4, 3, 0, 0, 5}, // 5 -> 6 (5), 2 (4), 3 (3), 0 (2)
    {5, 0, 4, 0, 0, 3, 0}, // 6 -> 0 (5), 2 (4), 5 (3)
}};

// The cadence tables are keyed by "from,to"; as a matrix they read the same.
constexpr Matrix majorCadence = [] {
  // Value-initialisation leaves unlisted pairs at 0. These bonuses come on top of the transition
  // weight, so 4 to 0 in major earns 1.5 * 6 + 6 = 15.
  Matrix m{};
  m[4][0] = 6; // "4,0"
  m[3][0] = 3; // "3,0"
  m[1][4] = 4; // "1,4"
  m[6][4] = 2; // "6,4"
  m[5][3] = 2; // "5,3"
  return m;
}();

constexpr Matrix minorCadence = [] {
  Matrix m{};
  m[4][0] = 6; // "4,0"
  m[6][0] = 4; // "6,0"
  m[3][0] = 2; // "3,0"
  m[1][4] = 4; // "1,4"
  return m;
}();

// The sequences are treated as loops: templateRun lets the first degree follow the last.
const DegreeTemplates majorTemplates = {{0, 4, 5, 3}, {0, 5, 3, 4}, {0, 3, 5, 4},
                                        {1, 4, 0},    {0, 3, 4},    {0, 4, 5, 2, 3, 0, 3, 4}};
const DegreeTemplates minorTemplates = {{0, 6, 5, 4}, {0, 5, 2, 6}, {0, 3, 4}, {1, 4, 0}, {0, 5, 6, 0}};

bool validDegree(int degree) { return degree >= 0 && degree < 7; }

// An unreadable tonic counts as C here, whereas scaleDegreeLabel gives nothing for it.
int tonicPitchClass(const KeyState& key) { return NoteNaming::pitchClass(key.tonic).value_or(0); }

std::optional<int> degreeOfRoot(int root, int tonic, KeyMode mode) {
  const auto scale = Scale::pitchClasses(tonic, mode);
  for (std::size_t i = 0; i < scale.size(); ++i)
    if (scale[i] == root) return static_cast<int>(i);
  return std::nullopt;
}

} // namespace

// Only the root decides the degree, so chord quality and extensions have no effect. A name that
// does not parse is taken as root 0.
std::optional<int> degree(std::string_view name, int tonic, KeyMode mode) {
  const auto parsed = ChordEngine::parse(name);
  return degreeOfRoot(parsed ? parsed->root : 0, tonic, mode);
}

std::string romanName(KeyMode mode, int degree) {
  static constexpr std::array<std::string_view, 7> upper = {"I", "II", "III", "IV", "V", "VI", "VII"};
  static constexpr std::array<std::string_view, 7> lower = {"i", "ii", "iii", "iv", "v", "vi", "vii"};
  if (!validDegree(degree)) return {}; // precondition violation: no numeral rather than a crash
  const auto index = static_cast<std::size_t>(degree);
  switch (Scale::triadQuality(mode, degree)) {
  case Scale::TriadQuality::major:
    return std::string(upper[index]);
  case Scale::TriadQuality::minor:
    return std::string(lower[index]);
  case Scale::TriadQuality::diminished:
    return std::string(lower[index]) + "°";
  }
  return {};
}

std::optional<std::string> romanNumeral(std::string_view name, const KeyState& key, TheoryRules rules) {
  if (rules == TheoryRules::strict) return RomanNumeral::of(name, key);
  // The standard numeral follows the scale and not the chord: D major in C still reads "ii".
  const auto found = degree(name, tonicPitchClass(key), key.mode);
  if (!found) return std::nullopt;
  return romanName(key.mode, *found);
}

std::optional<std::string> scaleDegreeLabel(int midi, const KeyState& key) {
  const auto tonic = NoteNaming::pitchClass(key.tonic);
  if (!tonic) return std::nullopt;
  // Reducing the note before subtracting keeps an extreme midi value from overflowing. In C major,
  // midi 64 gives 4, the third offset, hence label "3".
  const int relative = NoteNaming::pitchClassOf(NoteNaming::pitchClassOf(midi) - *tonic);
  const auto& steps = Scale::offsets(key.mode);
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (steps[i] == relative) return std::to_string(i + 1);
  return std::nullopt;
}

// The tonic picks the root's pitch class and the spelling key only its written name, so the caller
// has to pass a pair that belongs together.
std::string chordName(int tonic, KeyMode mode, int degree, std::string_view spellingKey, TheoryRules rules) {
  if (!validDegree(degree)) return {}; // precondition violation: no name rather than a crash
  const int root = Scale::pitchClasses(tonic, mode)[static_cast<std::size_t>(degree)];
  std::string name =
      rules == TheoryRules::strict ? StrictSpelling::spell(root, spellingKey) : NoteNaming::spell(root, spellingKey);
  switch (Scale::triadQuality(mode, degree)) {
  case Scale::TriadQuality::major:
    break;
  case Scale::TriadQuality::minor:
    name += 'm';
    break;
  case Scale::TriadQuality::diminished:
    name += "dim";
    break;
  }
  return name;
}

const DegreeTemplates& templates(KeyMode mode) { return mode == KeyMode::major ? majorTemplates : minorTemplates; }

// Returns how many of the latest degrees lead directly into the candidate in some template, taking
// the longest match over every place the candidate occurs.
int templateRun(const std::vector<int>& degrees, int candidate, const DegreeTemplates& templates) {
  int best = 0;
  for (const auto& sequence : templates) {
    const std::size_t n = sequence.size();
    if (n == 0) continue;
    // At most n - 1 steps back, so the walk never returns to the candidate's own position and the
    // unsigned index j + n - back cannot wrap below zero.
    const std::size_t bound = std::min(degrees.size(), n - 1);
    if (bound == 0) continue;
    for (std::size_t j = 0; j < n; ++j) {
      if (sequence[j] != candidate) continue;
      int k = 0;
      for (std::size_t back = 1; back <= bound; ++back) {
        // With history 0, 3 and candidate 4, the template {0, 3, 4} matches 3, then 0, for a run
        // of 2. With history 3, 4 and candidate 0, the same template also gives 2, by wrapping to
        // its end.
        if (degrees[degrees.size() - back] != sequence[(j + n - back) % n]) break;
        ++k;
      }
      best = std::max(best, k);
    }
  }
  return best;
}

std::vector<Suggestion> suggestions(const std::vector<std::string>& names, const KeyState& key, int limit,
                                    TheoryRules rules) {
  if (names.empty() || limit <= 0) return {};
  const int tonic = tonicPitchClass(key);
  const bool major = key.mode == KeyMode::major;
  const Row& prior = major ? majorPrior : minorPrior;
  const Matrix& transitions = major ? majorTransitions : minorTransitions;
  const Matrix& cadence = major ? majorCadence : minorCadence;
  const DegreeTemplates& table = templates(key.mode);

  // Chords rooted outside the scale are dropped, so their neighbours count as adjacent and the
  // last degree may come from an earlier name than the final one.
  std::vector<int> degrees;
  degrees.reserve(names.size());
  for (const std::string& name : names)
    if (const auto found = degree(name, tonic, key.mode)) degrees.push_back(*found);

  // -1 stands for no such chord and equals no candidate, so the comparisons in the loop need no
  // extra check.
  const int last = degrees.empty() ? -1 : degrees.back();
  const int previous = degrees.size() >= 2 ? degrees[degrees.size() - 2] : -1;

  struct Scored {
    int degree;
    double score;
  };
  std::array<Scored, 7> scored{};
  std::size_t count = 0;
  for (int d = 0; d < 7; ++d) {
    // The last degree is never suggested again, which leaves six candidates, or seven without a
    // usable history.
    if (d == last) continue;
    const auto index = static_cast<std::size_t>(d);
    double score = prior[index];
    // After C, F in C major, G scores 4 + 1.5 * 5 + 2.5 * 2 = 16.5. C scores 5 + 1.5 * 5 + 3 + 2.5
    // - 2.5 = 15.5, the final 2.5 being lost for returning to the chord before last, so G ranks
    // first.
    if (last >= 0) {
      const auto from = static_cast<std::size_t>(last);
      score += 1.5 * transitions[from][index];
      score += cadence[from][index];
    }
    score += 2.5 * templateRun(degrees, d, table);
    if (d == previous) score -= 2.5;
    scored[count++] = {d, score};
  }
  // Only the filled part is sorted, as a skipped degree leaves an unused slot at the end.
  // Stability keeps equal scores in ascending degree order, so the ranking is repeatable.
  std::stable_sort(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(count),
                   [](const Scored& a, const Scored& b) { return a.score > b.score; });

  const std::size_t taken = std::min(count, static_cast<std::size_t>(limit));
  // Strict spelling has to know the mode as well as the tonic, so it gets the signature's spelling
  // key; the standard tables are looked up by the tonic as written.
  const std::string spellingKey = rules == TheoryRules::strict ? KeySignature::spellingKey(key) : key.tonic;
  std::vector<Suggestion> result;
  result.reserve(taken);
  for (std::size_t i = 0; i < taken; ++i)
    result.push_back(
        {chordName(tonic, key.mode, scored[i].degree, spellingKey, rules), romanName(key.mode, scored[i].degree)});
  return result;
}

} // namespace SuggestionEngine

} // namespace zemtrio
