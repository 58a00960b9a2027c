#include "loops/TempoEstimator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>

namespace zemtrio {

namespace TempoEstimator {

namespace {

// Note-ons this close after the first of them are struck together.
constexpr double chordSpread = 0.04;
constexpr int chordNotes = 3;
// The grid is searched for over the phrase's first seconds, then followed over ever longer stretches up to the last.
constexpr double searchSeconds = 16;
constexpr std::size_t mostSearched = 128;
constexpr double longestStretch = 64;
// Grid steps searched, from slow beats down to sixteenths at 120; each the last one divided by stepRatio.
constexpr double coarsestStep = 60 / slowestTempo;
constexpr double finestStep = 0.12;
constexpr double stepRatio = 1.001;
// Between two steps searched an onset drifts by up to this much from its grid point.
constexpr double searchSlack = 0.01;
// The share of onsets that must lie on the grid.
constexpr double fitShare = 0.85;
constexpr double searchShare = 0.75;
constexpr int refinements = 3;
// A beat is a multiple of the grid step: half of it up to four of it.
constexpr std::array<double, 5> beatFactors = {0.5, 1, 2, 3, 4};
// A beat found just outside the range of tempos still counts: the last digits of its estimate are noise.
constexpr double rangeMargin = 0.01;
// A tempo that leaves more than this share of its beats unplayed is no beat.
constexpr double leastCoverage = 0.6;
constexpr double preferredTempo = 100;
constexpr double preferenceOctaves = 1.5;
// A pitch class that the last harmonyMemory beats did not sound accents its beat as much as this many notes do.
constexpr double newPitchClassAccent = 3;
constexpr std::size_t harmonyMemory = 3;
constexpr std::size_t harmonyReach = 2;
// A beat's lowest note is a bass note when no beat this close has a lower one; a new bass note accents its beat as
// much as this many notes do.
constexpr std::size_t bassReach = 1;
constexpr double newBassAccent = 4;
constexpr int noKey = 128;
// 3/4 only when it explains the accents this much better than 4/4.
constexpr double threeFourMargin = 1.15;

struct Onset {
  double time = 0;
  int notes = 0;
  std::uint16_t pitchClasses = 0;
  int lowest = noKey;

  bool chord() const { return notes >= chordNotes; }
};

// Points at phase + step * k for every whole k.
struct Grid {
  double phase = 0;
  double step = 0;

  double at(double k) const { return phase + step * k; }
  double nearest(double time) const { return std::round((time - phase) / step); }
  double distance(double time) const { return std::abs(time - at(nearest(time))); }
};

// Played near grid points, and a step's tolerance is never above a fifth of it.
double tolerance(double step) { return std::min(timing, step * 0.2); }

// Note-ons in time order, those struck together joined into one onset at their mean time.
std::vector<Onset> onsetsOf(const std::vector<TimedMIDIEvent>& events) {
  std::vector<std::pair<double, std::uint8_t>> notes;
  for (const TimedMIDIEvent& event : events)
    if (event.kind() == MIDIMessageKind::noteOn) notes.emplace_back(event.time, event.data1);
  const auto earlier = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(notes.begin(), notes.end(), earlier)) std::stable_sort(notes.begin(), notes.end(), earlier);
  std::vector<Onset> onsets;
  double first = 0;
  double sum = 0;
  for (const auto& [time, note] : notes) {
    if (onsets.empty() || time - first > chordSpread) {
      if (!onsets.empty()) onsets.back().time = sum / onsets.back().notes;
      onsets.push_back({});
      first = time;
      sum = 0;
    }
    Onset& onset = onsets.back();
    sum += time;
    ++onset.notes;
    onset.pitchClasses = static_cast<std::uint16_t>(onset.pitchClasses | 1U << (note % 12));
    onset.lowest = std::min<int>(onset.lowest, note);
  }
  if (!onsets.empty()) onsets.back().time = sum / onsets.back().notes;
  return onsets;
}

// The onsets of the phrase's first `seconds`, and at least the fewest that show a tempo.
std::span<const Onset> within(const std::vector<Onset>& onsets, double seconds) {
  const auto end = std::find_if(onsets.begin(), onsets.end(),
                                [&](const Onset& onset) { return onset.time > onsets.front().time + seconds; });
  const auto fewest = onsets.begin() + std::min(static_cast<std::ptrdiff_t>(fewestOnsets), std::ssize(onsets));
  return {onsets.begin(), std::max(end, fewest)};
}

// The onsets the grid is searched for in: the phrase's first seconds, and no more than enough.
std::span<const Onset> searched(const std::vector<Onset>& onsets) {
  return within(onsets, searchSeconds).first(std::min(within(onsets, searchSeconds).size(), mostSearched));
}

std::size_t countOnGrid(std::span<const Onset> onsets, const Grid& grid, double tolerance) {
  return static_cast<std::size_t>(std::count_if(
      onsets.begin(), onsets.end(), [&](const Onset& onset) { return grid.distance(onset.time) <= tolerance; }));
}

bool fits(std::span<const Onset> onsets, const Grid& grid) {
  return static_cast<double>(countOnGrid(onsets, grid, tolerance(grid.step))) >=
         fitShare * static_cast<double>(onsets.size());
}

// A grid and the onsets it holds.
struct Phased {
  Grid grid;
  std::size_t held = 0;
};

// The phase of a grid of `step` that holds the most onsets within `tolerance`: the onsets' places in the step,
// sorted, swept by a window of the tolerance's width. `places` is room to work in.
Phased bestPhase(std::span<const Onset> onsets, double step, double tolerance, std::vector<double>& places) {
  places.clear();
  for (const Onset& onset : onsets) {
    const double steps = (onset.time - onsets.front().time) / step;
    places.push_back(steps - std::floor(steps));
  }
  std::sort(places.begin(), places.end());
  const std::size_t count = places.size();
  // Places past the last wrap round to the next step.
  const auto place = [&](std::size_t index) { return places[index % count] + static_cast<double>(index / count); };
  const double width = 2 * tolerance / step;
  Phased best{{onsets.front().time, step}, 0};
  std::size_t last = 0;
  double sum = 0;
  for (std::size_t first = 0; first < count; ++first) {
    for (; last < first + count && place(last) - places[first] <= width; ++last) sum += place(last);
    if (last - first > best.held)
      best = {{onsets.front().time + sum / static_cast<double>(last - first) * step, step}, last - first};
    sum -= places[first];
  }
  return best;
}

// The straight line through the onsets that lie on the grid against their grid points, fitted again a few times as
// the onsets on it change.
Grid refined(std::span<const Onset> onsets, Grid grid) {
  for (int round = 0; round < refinements; ++round) {
    const double allowed = tolerance(grid.step);
    double n = 0, sumK = 0, sumT = 0, sumKK = 0, sumKT = 0;
    for (const Onset& onset : onsets) {
      if (grid.distance(onset.time) > allowed) continue;
      const double k = grid.nearest(onset.time);
      n += 1;
      sumK += k;
      sumT += onset.time;
      sumKK += k * k;
      sumKT += k * onset.time;
    }
    const double spread = n * sumKK - sumK * sumK;
    if (n < 2 || spread <= 0) return grid;
    const double step = (n * sumKT - sumK * sumT) / spread;
    if (!(step > 0)) return grid;
    grid = {(sumT - step * sumK) / n, step};
  }
  return grid;
}

// The finest pulse the phrase is played in: the coarsest grid that nearly every onset of its first seconds fits.
std::optional<Grid> finestPulse(std::span<const Onset> onsets) {
  std::vector<double> places;
  places.reserve(onsets.size());
  const double needed = searchShare * static_cast<double>(onsets.size());
  for (double step = coarsestStep; step >= finestStep; step /= stepRatio) {
    const Phased candidate = bestPhase(onsets, step, tolerance(step) + searchSlack, places);
    if (static_cast<double>(candidate.held) < needed) continue;
    const Grid grid = refined(onsets, candidate.grid);
    if (fits(onsets, grid)) return grid;
  }
  return std::nullopt;
}

// The grid followed over ever longer stretches of the phrase while it still fits them. Gives the onsets it was last
// fitted to.
std::span<const Onset> followed(const std::vector<Onset>& onsets, Grid& grid) {
  std::span<const Onset> fitted = searched(onsets);
  for (double seconds = 2 * searchSeconds; fitted.size() < onsets.size() && seconds <= longestStretch; seconds *= 2) {
    const std::span<const Onset> longer = within(onsets, seconds);
    const Grid next = refined(longer, grid);
    if (!fits(longer, next)) break;
    grid = next;
    fitted = longer;
  }
  return fitted;
}

// How well a grid of beats is played.
struct BeatFit {
  Grid beats;
  // Notes struck on beats.
  int accent = 0;
  // The shares of beats that are played, and of chords that fall on beats.
  double coverage = 0;
  double chordsOnBeats = 1;
  // How much the half-beats sound like beats too: the share of them played, times their notes against the beats'.
  double halfBeats = 0;
  double score = 0;
};

double preference(double bpm) {
  const double octaves = std::log2(bpm / preferredTempo) / preferenceOctaves;
  return std::exp(-0.5 * octaves * octaves);
}

// Onsets on the points of a grid: how many distinct points are played, and the notes struck on them.
struct Played {
  int onsets = 0;
  int points = 0;
  int notes = 0;
  int chords = 0;
  double lastPoint = -std::numeric_limits<double>::infinity();

  void add(const Onset& onset, double point) {
    ++onsets;
    notes += onset.notes;
    chords += onset.chord() ? 1 : 0;
    if (point > lastPoint) ++points;
    lastPoint = point;
  }
  double notesPerOnset() const { return onsets > 0 ? static_cast<double>(notes) / onsets : 0; }
};

BeatFit beatFit(std::span<const Onset> onsets, const Grid& beats) {
  const double allowed = tolerance(beats.step);
  const Grid halves{beats.phase + beats.step / 2, beats.step};
  const double beatCount = std::max(beats.nearest(onsets.back().time) - beats.nearest(onsets.front().time) + 1, 1.0);
  Played onBeats;
  Played onHalves;
  int chords = 0;
  for (const Onset& onset : onsets) {
    chords += onset.chord() ? 1 : 0;
    if (beats.distance(onset.time) <= allowed)
      onBeats.add(onset, beats.nearest(onset.time));
    else if (halves.distance(onset.time) <= allowed)
      onHalves.add(onset, halves.nearest(onset.time));
  }
  BeatFit fit{beats};
  fit.accent = onBeats.notes;
  fit.coverage = onBeats.points / beatCount;
  fit.chordsOnBeats = chords > 0 ? static_cast<double>(onBeats.chords) / chords : 1;
  const double beatNotes = onBeats.notesPerOnset();
  fit.halfBeats = beatNotes > 0
                      ? std::min(onHalves.points / beatCount, 1.0) * std::min(onHalves.notesPerOnset() / beatNotes, 1.0)
                      : 0;
  if (fit.coverage >= leastCoverage)
    fit.score = fit.coverage * fit.chordsOnBeats * (1 - fit.halfBeats) * preference(60 / beats.step);
  return fit;
}

// Of the beats a pulse allows, the one best played; for each multiple, its phase is where most notes fall.
std::optional<BeatFit> bestBeat(std::span<const Onset> onsets, const Grid& pulse) {
  std::optional<BeatFit> best;
  for (const double factor : beatFactors) {
    const double step = pulse.step * factor;
    if (!(60 / step >= slowestTempo * (1 - rangeMargin) && 60 / step <= fastestTempo * (1 + rangeMargin))) continue;
    std::optional<BeatFit> phased;
    for (double offset = 0; offset < std::max(factor, 1.0); ++offset) {
      const BeatFit fit = beatFit(onsets, {pulse.at(offset), step});
      if (!phased || fit.accent > phased->accent) phased = fit;
    }
    if (phased->score > 0 && (!best || phased->score > best->score)) best = phased;
  }
  return best;
}

// What was struck on one beat.
struct BeatSound {
  double notes = 0;
  std::uint16_t pitchClasses = 0;
  int lowest = noKey;
};

std::vector<BeatSound> beatSounds(std::span<const Onset> onsets, const Grid& beats, double firstBeat) {
  std::vector<BeatSound> sounds(static_cast<std::size_t>(beats.nearest(onsets.back().time) - firstBeat + 1));
  const double allowed = tolerance(beats.step);
  for (const Onset& onset : onsets) {
    if (beats.distance(onset.time) > allowed) continue;
    BeatSound& sound = sounds[static_cast<std::size_t>(beats.nearest(onset.time) - firstBeat)];
    sound.notes += onset.notes;
    sound.pitchClasses = static_cast<std::uint16_t>(sound.pitchClasses | onset.pitchClasses);
    sound.lowest = std::min(sound.lowest, onset.lowest);
  }
  return sounds;
}

// The lowest note of the beats around: a bass note.
bool strikesBass(const std::vector<BeatSound>& sounds, std::size_t beat) {
  if (sounds[beat].lowest == noKey) return false;
  const std::size_t from = beat - std::min(beat, bassReach);
  const std::size_t to = std::min(beat + bassReach + 1, sounds.size());
  for (std::size_t other = from; other < to; ++other)
    if (sounds[other].lowest < sounds[beat].lowest) return false;
  return true;
}

// The weight of each beat from the first onset's to the last's: its notes, more for each pitch class the beats just
// before it did not sound, and more again for a new bass note: changes of harmony, which bar lines bring.
std::vector<double> beatAccents(std::span<const Onset> onsets, const Grid& beats, double firstBeat) {
  const std::vector<BeatSound> sounds = beatSounds(onsets, beats, firstBeat);
  std::vector<double> accents(sounds.size(), 0);
  int lastBass = noKey;
  for (std::size_t beat = 0; beat < sounds.size(); ++beat) {
    unsigned heard = 0;
    for (std::size_t before = beat - std::min(beat, harmonyMemory); before < beat; ++before)
      heard |= sounds[before].pitchClasses;
    unsigned coming = 0;
    for (std::size_t after = beat; after < std::min(beat + harmonyReach, sounds.size()); ++after)
      coming |= sounds[after].pitchClasses;
    accents[beat] = sounds[beat].notes + newPitchClassAccent * std::popcount(coming & ~heard);
    if (!strikesBass(sounds, beat)) continue;
    if (sounds[beat].lowest % 12 != lastBass % 12) accents[beat] += newBassAccent;
    lastBass = sounds[beat].lowest;
  }
  return accents;
}

// How strongly accents recur every `beatsPerBar` beats, against an even spread (1), and at which beat of the bar.
struct BarAccent {
  double strength = 0;
  int downbeat = 0;
};

BarAccent barAccent(const std::vector<double>& accents, int beatsPerBar) {
  std::vector<double> byBeat(static_cast<std::size_t>(beatsPerBar), 0);
  double total = 0;
  for (std::size_t beat = 0; beat < accents.size(); ++beat) {
    byBeat[beat % static_cast<std::size_t>(beatsPerBar)] += accents[beat];
    total += accents[beat];
  }
  const auto strongest = std::max_element(byBeat.begin(), byBeat.end());
  return {total > 0 ? *strongest * beatsPerBar / total : 0, static_cast<int>(strongest - byBeat.begin())};
}

TempoEstimate withBars(std::span<const Onset> onsets, const Grid& beats) {
  const double firstBeat = beats.nearest(onsets.front().time);
  const std::vector<double> accents = beatAccents(onsets, beats, firstBeat);
  const BarAccent four = barAccent(accents, 4);
  const BarAccent three = barAccent(accents, 3);
  const bool threeFour = three.strength > four.strength * threeFourMargin;
  const int beatsPerBar = threeFour ? 3 : 4;
  const int downbeat = threeFour ? three.downbeat : four.downbeat;
  // The first bar line at or after the first onset; a downbeat played a little early is at it.
  double bar = firstBeat + downbeat;
  if (beats.at(bar) < onsets.front().time - tolerance(beats.step)) bar += beatsPerBar;
  return {60 / beats.step, threeFour ? MusicalMeter::threeFour : MusicalMeter::fourFour, beats.at(bar)};
}

} // namespace

std::optional<TempoEstimate> estimate(const std::vector<TimedMIDIEvent>& events) {
  const std::vector<Onset> onsets = onsetsOf(events);
  if (onsets.size() < fewestOnsets) return std::nullopt;
  std::optional<Grid> pulse = finestPulse(searched(onsets));
  if (!pulse) return std::nullopt;
  const std::span<const Onset> fitted = followed(onsets, *pulse);
  const std::optional<BeatFit> beat = bestBeat(fitted, *pulse);
  if (!beat) return std::nullopt;
  return withBars(fitted, beat->beats);
}

} // namespace TempoEstimator

} // namespace zemtrio
