/*
 * Translates between sets of notes and chord names in both directions, with one pattern table
 * behind both. Starting from notes, detect() folds them into a 12-bit mask, looks up the root and
 * pattern pairs that fit it exactly, picks one and spells it. Starting from a name, parse() splits
 * the text and pattern() finds its suffix, and the other functions build pitch classes, voicings
 * or new spellings from the result. The pattern table and the look-up table are built on first
 * use, the second from the first, and stay constant afterwards.
 */
#include "theory/ChordEngine.h"

#include "theory/KeySignature.h"
#include "theory/NoteNaming.h"
#include "theory/StrictSpelling.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>

namespace zemtrio {

namespace ChordEngine {

namespace {

using Mask = std::uint16_t; // bit p set = pitch class p present

// Intervals and roles run in parallel and must have equal length, since one counter indexes both.
// No two rows may share an interval set, or a root could fit two patterns and the bound of 12
// candidates would no longer hold.
std::vector<ChordPattern> makePatterns() {
  return {
      {"maj9", "Major", {0, 2, 4, 7, 11}, {"Root", "9th", "maj 3rd", "5th", "maj 7th"}, 30},
      {"m9", "Minor", {0, 2, 3, 7, 10}, {"Root", "9th", "min 3rd", "5th", "♭7"}, 29},
      {"9", "Major", {0, 2, 4, 7, 10}, {"Root", "9th", "maj 3rd", "5th", "♭7"}, 28},
      {"6add9", "Major", {0, 2, 4, 7, 9}, {"Root", "9th", "maj 3rd", "5th", "6th"}, 27},
      {"add9", "Major", {0, 2, 4, 7}, {"Root", "9th", "maj 3rd", "5th"}, 26},
      {"maj7", "Major", {0, 4, 7, 11}, {"Root", "maj 3rd", "5th", "maj 7th"}, 24},
      {"m7b5", "Diminished", {0, 3, 6, 10}, {"Root", "min 3rd", "♭5", "♭7"}, 24},
      {"dim7", "Diminished", {0, 3, 6, 9}, {"Root", "min 3rd", "♭5", "♭♭7"}, 23},
      {"m7", "Minor", {0, 3, 7, 10}, {"Root", "min 3rd", "5th", "♭7"}, 22},
      {"7", "Major", {0, 4, 7, 10}, {"Root", "maj 3rd", "5th", "♭7"}, 21},
      {"6", "Major", {0, 4, 7, 9}, {"Root", "maj 3rd", "5th", "6th"}, 20},
      {"m6", "Minor", {0, 3, 7, 9}, {"Root", "min 3rd", "5th", "6th"}, 20},
      {"sus4", "Suspended", {0, 5, 7}, {"Root", "4th", "5th"}, 13},
      {"sus2", "Suspended", {0, 2, 7}, {"Root", "2nd", "5th"}, 12},
      {"dim", "Diminished", {0, 3, 6}, {"Root", "min 3rd", "♭5"}, 11},
      {"aug", "Augmented", {0, 4, 8}, {"Root", "maj 3rd", "♯5"}, 10},
      {"m", "Minor", {0, 3, 7}, {"Root", "min 3rd", "5th"}, 9},
      {"", "Major", {0, 4, 7}, {"Root", "maj 3rd", "5th"}, 8},
  };
}

// Every (root, pattern) pair whose pitch-class set equals a given set, in search order
// (ascending root, then table order). One root fits at most one pattern, so a
// set has at most 12 candidates. Built once; detection is then a table look-up.
struct CandidateList {
  std::uint8_t count = 0;
  std::array<std::uint8_t, 12> roots{};
  std::array<std::uint8_t, 12> patternIndices{};
};

// Indexed directly by the mask, hence 4096 = 2^12 slots; a mask that no pattern produces keeps a
// count of zero.
struct CandidateTable {
  std::array<CandidateList, 4096> byMask{};

  CandidateTable() {
    const auto& table = patterns();
    for (int root = 0; root < 12; ++root) {
      for (std::size_t index = 0; index < table.size(); ++index) {
        Mask mask = 0;
        // Different chords can meet in one slot: C6 gives 0, 4, 7, 9 and Am7 gives 9, 0, 4, 7,
        // both mask 657. That list then holds root 0 first and root 9 second.
        for (int interval : table[index].intervals) mask = static_cast<Mask>(mask | (1u << ((root + interval) % 12)));
        CandidateList& list = byMask[mask];
        list.roots[list.count] = static_cast<std::uint8_t>(root);
        list.patternIndices[list.count] = static_cast<std::uint8_t>(index);
        ++list.count;
      }
    }
  }
};

const CandidateTable& candidateTable() {
  static const CandidateTable table;
  return table;
}

// The bass's name: the chord's tone it sounds, else its spelling in the key.
std::string strictBassName(int bass, int root, const ChordPattern& pattern, const std::vector<std::string>& tones,
                           const KeyState& key) {
  // For detect() the notes equal the pattern's set, so the bass always matches a tone here. The
  // fallback below serves respell(), where a written bass may lie outside the chord, as in C/F#.
  for (std::size_t i = 0; i < pattern.intervals.size() && i < tones.size(); ++i)
    if ((root + pattern.intervals[i]) % 12 == bass) return tones[i];
  return StrictSpelling::spell(bass, key);
}

// The chord as the strict theory names it in the key.
DetectedChord strictChord(int root, const ChordPattern& pattern, std::optional<int> bass, const KeyState& key) {
  DetectedChord chord;
  chord.tonic = StrictSpelling::spell(root, key);
  // Needed before the name is built, because a bass takes its spelling from these tones. The loop
  // below expects one tone for each interval.
  const std::vector<std::string> tones = StrictSpelling::chordTones(chord.tonic, pattern);
  chord.name = chord.tonic + pattern.suffix;
  if (bass) {
    chord.name += '/';
    chord.name += strictBassName(*bass, root, pattern, tones, key);
  }
  chord.quality = pattern.quality;
  for (std::size_t i = 0; i < pattern.intervals.size(); ++i) {
    chord.pitchClasses.push_back((root + pattern.intervals[i]) % 12);
    chord.tones.push_back({tones[i], pattern.roles[i]});
  }
  return chord;
}

} // namespace

// pattern() hands out pointers into this vector and the candidate table stores its indices, so it
// must not change once built.
const std::vector<ChordPattern>& patterns() {
  static const std::vector<ChordPattern> table = makePatterns();
  return table;
}

std::optional<DetectedChord> detect(const std::vector<int>& midis, std::string_view keyTonic, bool ignoreBass,
                                    TheoryRules rules) {
  if (midis.size() < 3) return std::nullopt;
  Mask mask = 0;
  int lowest = INT_MAX;
  for (int midi : midis) {
    mask = static_cast<Mask>(mask | (1u << NoteNaming::pitchClassOf(midi)));
    lowest = std::min(lowest, midi);
  }
  // Three notes may still be fewer than three pitch classes: C, E and the C above set only two
  // bits.
  if (std::popcount(mask) < 3) return std::nullopt;
  const int bass = NoteNaming::pitchClassOf(lowest);

  // The match is exact: one added note outside the chord selects another slot, and nothing falls
  // back to a nearest chord.
  const CandidateList& candidates = candidateTable().byMask[mask];
  if (candidates.count == 0) return std::nullopt;
  const auto& table = patterns();

  std::size_t winner = 0;
  if (!ignoreBass) {
    int bestScore = INT_MIN;
    for (std::size_t i = 0; i < candidates.count; ++i) {
      // The bonus of 100 outweighs every priority (at most 30), so a candidate rooted on the bass
      // wins. For C, E, G, A over C, C6 scores 120 against 22 for Am7; over E neither gets the
      // bonus and Am7 wins by 22 to 20, giving Am7/E.
      const int score = table[candidates.patternIndices[i]].priority + (candidates.roots[i] == bass ? 100 : 0);
      if (score > bestScore) {
        bestScore = score;
        winner = i;
      }
    }
  } else {
    // Rank of each pitch class by its first appearance from the lowest note upwards.
    std::array<int, 12> rank{};
    // INT_MAX marks a pitch class not met yet. Each candidate's root is among the notes, as every
    // pattern contains interval 0, so each root gets a real rank below.
    rank.fill(INT_MAX);
    std::vector<int> sorted = midis;
    std::sort(sorted.begin(), sorted.end());
    int next = 0;
    for (int midi : sorted) {
      int& slot = rank[static_cast<std::size_t>(NoteNaming::pitchClassOf(midi))];
      if (slot == INT_MAX) slot = next++;
    }
    // The root that sounds lowest wins, whatever the priorities: E, G, A, C upwards ranks A 2 and
    // C 3, so Am7 beats C6. Ranks are distinct, so no tie can arise.
    for (std::size_t i = 1; i < candidates.count; ++i)
      if (rank[candidates.roots[i]] < rank[candidates.roots[winner]]) winner = i;
  }

  const int root = candidates.roots[winner];
  const ChordPattern& pattern = table[candidates.patternIndices[winner]];
  // Strict rules need a key that can be read; without one, control falls through to the standard
  // naming below.
  if (rules == TheoryRules::strict)
    if (const auto key = KeySignature::readSpellingKey(keyTonic))
      return strictChord(root, pattern, !ignoreBass && bass != root ? std::optional<int>(bass) : std::nullopt, *key);
  const bool flats = NoteNaming::prefersFlats(keyTonic);
  const auto& names = flats ? NoteNaming::flatNames : NoteNaming::sharpNames;
  auto nameOf = [&names](int pitchClass) { return std::string(names[static_cast<std::size_t>(pitchClass)]); };

  DetectedChord chord;
  chord.tonic = nameOf(root);
  chord.name = chord.tonic + pattern.suffix;
  if (!ignoreBass && bass != root) {
    chord.name += '/';
    chord.name += names[static_cast<std::size_t>(bass)];
  }
  chord.quality = pattern.quality;
  chord.pitchClasses.reserve(pattern.intervals.size());
  chord.tones.reserve(pattern.intervals.size());
  for (std::size_t i = 0; i < pattern.intervals.size(); ++i) {
    const int pitchClass = (root + pattern.intervals[i]) % 12;
    chord.pitchClasses.push_back(pitchClass);
    chord.tones.push_back({nameOf(pitchClass), pattern.roles[i]});
  }
  return chord;
}

// Checks only the root: the suffix is taken as written, even if no pattern has it, so callers that
// need the intervals must also ask pattern().
std::optional<ParsedChordName> parse(std::string_view name) {
  // Split at the first "/" into at most two pieces, dropping empty pieces (leading slashes are skipped).
  std::size_t start = 0;
  std::string_view first;
  std::optional<std::string_view> second;
  bool split = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '/') continue;
    // An empty piece moves the start forward instead of splitting: "/C/G" skips the first slash,
    // then yields "C" and "G".
    if (i > start) {
      first = name.substr(start, i - start);
      start = i + 1;
      split = true;
      break;
    }
    start = i + 1;
  }
  if (split) {
    // With nothing after the slash, as in "C/", the chord is read without a bass.
    if (start < name.size()) second = name.substr(start);
  } else {
    if (start >= name.size()) return std::nullopt;
    first = name.substr(start);
  }

  if (first.empty() || first[0] < 'A' || first[0] > 'G') return std::nullopt;
  std::size_t rootLength = 1;
  // A "b" right after the letter is taken as the accidental, never as the start of the suffix, and
  // only one accidental is read.
  if (first.size() > 1 && (first[1] == '#' || first[1] == 'b')) rootLength = 2;
  const std::string_view rootName = first.substr(0, rootLength);
  const auto root = NoteNaming::pitchClass(rootName);
  if (!root) return std::nullopt;

  ParsedChordName parsed;
  parsed.root = *root;
  parsed.rootName = std::string(rootName);
  parsed.suffix = std::string(first.substr(rootLength));
  // An unreadable bass leaves the field empty and does not fail the parse; respell() detects that
  // case by looking for the slash itself.
  if (second) parsed.bass = NoteNaming::pitchClass(*second);
  return parsed;
}

// The empty suffix is a real entry, the major triad, so a bare "C" is found. The pointer refers to
// the static table and the caller must not free it.
const ChordPattern* pattern(std::string_view suffix) {
  for (const ChordPattern& candidate : patterns())
    if (candidate.suffix == suffix) return &candidate;
  return nullptr;
}

// Gives the classes in pattern order, not sorted (Am is 9, 0, 4), which midiVoicing() relies on to
// stack the notes. A slash bass is left out; an unknown name gives an empty list.
std::vector<int> pitchClasses(std::string_view name) {
  const auto parsed = parse(name);
  if (!parsed) return {};
  const ChordPattern* found = pattern(parsed->suffix);
  if (!found) return {};
  std::vector<int> result;
  result.reserve(found->intervals.size());
  for (int interval : found->intervals) result.push_back((parsed->root + interval) % 12);
  return result;
}

// Puts the root in the octave that starts at (around + 1) * 12 and stacks the other tones above
// it. Am around 4 has base 60 and becomes 69, 72, 76.
std::vector<int> midiVoicing(std::string_view name, int around) {
  std::vector<int> result = pitchClasses(name);
  if (result.empty()) return result;
  // 64-bit arithmetic so that an absurd octave cannot overflow; the conversion back wraps (C++20).
  const std::int64_t base = (static_cast<std::int64_t>(around) + 1) * 12;
  std::int64_t previous = 0;
  for (std::size_t i = 0; i < result.size(); ++i) {
    std::int64_t note = base + result[i];
    // Lifts a tone that wrapped past C above the one before it, so the voicing strictly ascends: C
    // at 60 is not above A at 69 and moves to 72.
    if (i > 0)
      while (note <= previous) note += 12;
    result[i] = static_cast<int>(note);
    previous = note;
  }
  return result;
}

std::optional<DetectedChord> describe(std::string_view name, std::string_view keyTonic, TheoryRules rules) {
  const auto parsed = parse(name);
  if (!parsed) return std::nullopt;
  const ChordPattern* found = pattern(parsed->suffix);
  if (!found) return std::nullopt;
  // Stays empty under the standard rules, and that emptiness is what selects the key-based
  // spelling in the loop.
  const std::vector<std::string> strictTones =
      rules == TheoryRules::strict ? StrictSpelling::chordTones(parsed->rootName, *found) : std::vector<std::string>();
  DetectedChord chord;
  chord.name = std::string(name);
  chord.tonic = parsed->rootName;
  chord.quality = found->quality;
  // The tones come from the pattern alone: a bass in the name, as in Am/G, stays in the name but
  // adds no tone.
  for (std::size_t i = 0; i < found->intervals.size(); ++i) {
    const int pitchClass = (parsed->root + found->intervals[i]) % 12;
    chord.pitchClasses.push_back(pitchClass);
    chord.tones.push_back(
        {strictTones.empty() ? NoteNaming::spell(pitchClass, keyTonic) : strictTones[i], found->roles[i]});
  }
  return chord;
}

std::string transpose(std::string_view name, int semitones, std::optional<bool> preferFlats) {
  // Only a shift of exactly zero keeps the spelling. A shift of 12 goes on and respells: Db
  // becomes C# when no preference is given.
  if (semitones == 0) return std::string(name);
  const auto parsed = parse(name);
  if (!parsed) return std::string(name);
  // Without a preference, moving up writes sharps and moving down writes flats: C up 1 is C#, C
  // down 11 is Db.
  const bool flats = preferFlats.value_or(semitones < 0);
  const auto& names = flats ? NoteNaming::flatNames : NoteNaming::sharpNames;
  // Brings the shift into 0 to 11, so the sums below are valid indices even when moving down: C by
  // -1 is (0 + 11) % 12 = 11, B.
  const int shift = NoteNaming::pitchClassOf(semitones);
  std::string result(names[static_cast<std::size_t>((parsed->root + shift) % 12)]);
  result += parsed->suffix;
  if (parsed->bass) {
    result += '/';
    result += names[static_cast<std::size_t>((*parsed->bass + shift) % 12)];
  }
  return result;
}

std::string respell(std::string_view name, const KeyState& key) {
  const auto parsed = parse(name);
  // A bass that cannot be read is no note to respell: the name stays as written.
  if (!parsed || (!parsed->bass && name.find('/') != std::string_view::npos)) return std::string(name);
  const std::string root = StrictSpelling::spell(parsed->root, key);
  std::string result = root + parsed->suffix;
  if (!parsed->bass) return result;
  const ChordPattern* found = pattern(parsed->suffix);
  result += '/';
  // The tones are built from the respelled root, not the written one, so the bass agrees with the
  // new name. An unknown suffix has no tones, and its bass is spelled by the key.
  result += found ? strictBassName(*parsed->bass, parsed->root, *found, StrictSpelling::chordTones(root, *found), key)
                  : StrictSpelling::spell(*parsed->bass, key);
  return result;
}

} // namespace ChordEngine

} // namespace zemtrio
