/*
 * Builds a solo line bar by bar as a seeded random walk over MIDI notes. The difficulty fixes the
 * onsets, range and choice window; each onset then filters that range by chord or scale pitch
 * classes, picks among the notes nearest the previous one, and draws a loudness. The random stream
 * and the previous note are shared by all bars, so one extra or missing draw changes everything
 * after it.
 */
#include "progression/MelodyGenerator.h"

#include "progression/PlaybackRandom.h"

#include "theory/ChordEngine.h"
#include "theory/NoteNaming.h"
#include "theory/Scale.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace zemtrio {

namespace MelodyGenerator {

namespace {

struct Parameters {
  // A view, not a copy: it stays valid because the onset arrays below have static storage.
  std::span<const double> onsets;
  double restProbability;
  int lowest;
  int highest;
  // In beats, and shorter than the gap between onsets in each setting (1.8 of 2, 0.82 of 1, 0.42
  // of 0.5), so the notes of the line do not overlap.
  double noteLength;
  // Number of nearest candidates to draw from; it must not exceed 8, the size of the array that
  // nearestCandidates fills.
  std::size_t window;
};

constexpr std::array<double, 2> beginnerOnsets = {0, 2};
constexpr std::array<double, 4> intermediateOnsets = {0, 1, 2, 3};
constexpr std::array<double, 8> advancedOnsets = {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5};

Parameters parameters(Difficulty difficulty) {
  switch (difficulty) {
  case Difficulty::beginner:
    return {beginnerOnsets, 0, 72, 84, 1.8, 3};
  case Difficulty::intermediate:
    return {intermediateOnsets, 0.12, 67, 86, 0.82, 3};
  case Difficulty::advanced:
    return {advancedOnsets, 0.17, 67, 88, 0.42, 6};
  }
  // A value outside the enumerators gets the intermediate setting.
  return {intermediateOnsets, 0.12, 67, 86, 0.82, 3};
}

// A set of pitch classes as a 12-bit mask.
using PitchClassMask = unsigned;

PitchClassMask maskOf(const std::vector<int>& pitchClasses) {
  PitchClassMask mask = 0;
  for (int pitchClass : pitchClasses) mask |= 1u << NoteNaming::pitchClassOf(pitchClass);
  return mask;
}

bool contains(PitchClassMask mask, int midi) { return (mask >> NoteNaming::pitchClassOf(midi)) & 1u; }

// What a bar needs from its chord name; computed once per distinct name within one call.
struct ChordFacts {
  std::string name;
  PitchClassMask pitchClasses = 0;
  int root = 0;
};

// The returned reference points into the cache, and a later push_back may move the elements, so it
// must not be kept across another call. A name that does not parse keeps root 0.
const ChordFacts& factsFor(std::vector<ChordFacts>& cache, const std::string& name) {
  for (const ChordFacts& facts : cache)
    if (facts.name == name) return facts;
  ChordFacts facts;
  facts.name = name;
  facts.pitchClasses = maskOf(ChordEngine::pitchClasses(name));
  if (auto parsed = ChordEngine::parse(name)) facts.root = parsed->root;
  cache.push_back(std::move(facts));
  return cache.back();
}

// The candidates are ascending MIDI notes; `nearest` receives the first `count` of them ordered by distance from
// `previous`, lower note first at equal distance: the same order as a stable sort of the ascending list by distance.
std::size_t nearestCandidates(const std::vector<int>& candidates, int previous, std::size_t count,
                              std::array<int, 8>& nearest) {
  // Two cursors walk outwards from the first candidate not below previous. With 72, 76, 79, 84 and
  // previous 76, they yield 76 (distance 0), 79 (3), then 72 (4). A count above 8 would write past
  // the array.
  std::size_t above =
      static_cast<std::size_t>(std::lower_bound(candidates.begin(), candidates.end(), previous) - candidates.begin());
  std::size_t below = above; // candidates[below - 1] is the next one down
  std::size_t taken = 0;
  while (taken < count) {
    const bool hasBelow = below > 0;
    const bool hasAbove = above < candidates.size();
    if (!hasBelow && !hasAbove) break;
    bool takeBelow = hasBelow;
    // The <= sends ties downwards, which gives the lower note first.
    if (hasBelow && hasAbove) takeBelow = previous - candidates[below - 1] <= candidates[above] - previous;
    nearest[taken++] = takeBelow ? candidates[--below] : candidates[above++];
  }
  return taken;
}

// Finds the root nearest to previous. The candidates ascend and the comparison is strict, so the
// lower one wins a tie. For root 0 and previous 76, a range of 72 to 84 gives 72 (distance 4) over
// 84 (8). Without a root in the list the lowest candidate is used, so the list must not be empty.
int firstNote(const std::vector<int>& candidates, int root, int previous) {
  int best = -1;
  int bestDistance = 0;
  for (int candidate : candidates) {
    if (NoteNaming::pitchClassOf(candidate) != NoteNaming::pitchClassOf(root)) continue;
    const int distance = candidate > previous ? candidate - previous : previous - candidate;
    if (best < 0 || distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best >= 0 ? best : candidates.front();
}

// Strong notes land in 94 to 105 and weak ones in 76 to 87, as the fraction is cut off. A strong
// note with unit 0.75 gives 100 + 0.25 x 12 = 103.
std::uint8_t velocityOf(bool strong, double unit) {
  const double value = (strong ? 100.0 : 82.0) + (unit - 0.5) * 12;
  const double truncated = static_cast<double>(static_cast<long long>(value));
  return static_cast<std::uint8_t>(std::clamp(truncated, 0.0, 255.0));
}

} // namespace

std::vector<std::vector<MelodyNote>> generate(const std::vector<ProgressionStep>& progression, const KeyState& key,
                                              Difficulty difficulty, std::uint64_t seed) {
  std::vector<std::vector<MelodyNote>> bars;
  if (progression.empty()) return bars;
  bars.reserve(progression.size());

  const Parameters setting = parameters(difficulty);
  // A tonic without a pitch class counts as 0, so a scale is still built.
  const int tonic = NoteNaming::pitchClass(key.tonic).value_or(0);
  PitchClassMask scale = 0;
  for (int offset : Scale::offsets(key.mode)) scale |= 1u << NoteNaming::pitchClassOf(tonic + offset);

  PlaybackRandom random(seed);
  int previous = 76;
  std::vector<ChordFacts> cache;
  std::vector<int> candidates;
  candidates.reserve(static_cast<std::size_t>(setting.highest - setting.lowest + 1));
  std::array<int, 8> nearest{};

  for (std::size_t bar = 0; bar < progression.size(); ++bar) {
    // This reference is used only within the current bar, before the next lookup can grow the
    // cache.
    const ChordFacts& chord = factsFor(cache, progression[bar].name);
    std::vector<MelodyNote> notes;
    notes.reserve(setting.onsets.size());
    for (std::size_t i = 0; i < setting.onsets.size(); ++i) {
      const double onset = setting.onsets[i];
      // The rest test draws on every onset but the first, even when the rest probability is 0.
      if (i > 0 && random.nextUnit() < setting.restProbability) continue;
      const bool strong = onset == 0 || onset == 2;
      // Beats 0 and 2 take chord tones at every difficulty; other onsets use the whole scale.
      const PitchClassMask allowed = difficulty == Difficulty::beginner || strong ? chord.pitchClasses : scale;
      candidates.clear();
      for (int midi = setting.lowest; midi <= setting.highest; ++midi)
        if (contains(allowed, midi)) candidates.push_back(midi);
      if (candidates.empty()) continue; // silent onset: no pick or velocity draw

      const std::size_t window = std::min(setting.window, candidates.size());
      const std::size_t ordered = nearestCandidates(candidates, previous, window, nearest);
      // The remainder needs ordered to be at least 1, which the empty check above ensures.
      const std::uint64_t draw = random.next();
      int chosen = nearest[static_cast<std::size_t>(draw % ordered)];
      // The opening root replaces the drawn note only after the draw has been spent, so later
      // draws keep their place in the stream.
      if (bar == 0 && onset == 0) chosen = firstNote(candidates, chord.root, previous);

      const std::uint8_t velocity = velocityOf(strong, random.nextUnit());
      notes.push_back(MelodyNote{chosen, onset, setting.noteLength, velocity});
      // Rests and silent onsets skip this, so the next note is measured from the last one that
      // sounded.
      previous = chosen;
    }
    bars.push_back(std::move(notes));
  }
  return bars;
}

} // namespace MelodyGenerator

} // namespace zemtrio
