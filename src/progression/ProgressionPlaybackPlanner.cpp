/*
 * Lays out one bar of piano or ukulele accompaniment as timed notes in seconds. Both entry points
 * reject unusable input, sort the notes, add plans according to the style, and finally sort the
 * plans, since layers and strokes can overlap. Variation comes from one Expression per call, whose
 * draws happen in the order the notes are added, so reordering those steps changes the result for
 * a given seed.
 */
#include "progression/ProgressionPlaybackPlanner.h"

#include "progression/PlaybackRandom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zemtrio {

namespace ProgressionPlaybackPlanner {

namespace {

using Plan = ProgressionPlaybackNotePlan;

// Seeded timing and loudness variation of one planner call; without a seed, no jitter and the nominal level.
class Expression {
public:
  // The range is the full width in seconds: 0.012 means up to 0.006 either way.
  Expression(std::optional<std::uint64_t> seed, double jitterRange) : jitterRange_(jitterRange) {
    if (seed) random_.emplace(*seed);
  }

  // Without a seed nothing is drawn; with one, each call takes one draw from the stream that level
  // also uses.
  double jitter() {
    if (!random_) return 0;
    return (random_->nextUnit() - 0.5) * jitterRange_;
  }

  // Varies the level by up to 0.04 either way, then limits it to 0.2 to 1.0. Nominal 0.7 with a
  // unit draw of 0.25 gives 0.68. The limits do not apply without a seed.
  double level(double nominal) {
    if (!random_) return nominal;
    return std::min(std::max(nominal + (random_->nextUnit() - 0.5) * 0.08, 0.2), 1.0);
  }

private:
  std::optional<PlaybackRandom> random_;
  double jitterRange_;
};

// The level x 127, rounded half away from zero, limited to 0-255.
std::uint8_t velocityOf(double level) {
  const double scaled = std::round(level * 127);
  // Written as a negated test so that NaN also ends here; converting NaN to an integer would be
  // undefined.
  if (!(scaled > 0)) return 0;
  if (scaled > 255) return 255;
  return static_cast<std::uint8_t>(scaled);
}

Plan plan(int midi, double onset, double end, std::uint8_t velocity, double gain) {
  return Plan{midi, onset, end, velocity, gain, Plan::Layer::accompaniment};
}

// Velocity and gain come from the same level: 0.7 gives gain 0.7 and velocity 89 (88.9 rounded).
Plan humanised(int midi, double onset, double end, double level) {
  return plan(midi, onset, end, velocityOf(level), level);
}

// The finite check keeps NaN out of the offsets, where it would break the ordering sortPlans
// relies on. The count check protects the size() - 1 index limits.
bool usable(double barDuration, std::size_t noteCount) {
  return noteCount > 0 && std::isfinite(barDuration) && barDuration > 0;
}

void sortPlans(std::vector<Plan>& plans) {
  std::stable_sort(plans.begin(), plans.end(), [](const Plan& a, const Plan& b) {
    if (a.offset != b.offset) return a.offset < b.offset;
    return a.midi < b.midi;
  });
}

std::vector<int> sorted(std::vector<int> notes) {
  std::sort(notes.begin(), notes.end());
  return notes;
}

// 64-bit so that an out-of-range note cannot overflow; the conversion back wraps (C++20).
int octaveAway(int note, int octaves) { return static_cast<int>(std::int64_t{note} + 12 * octaves); }

std::vector<int> raised(std::vector<int> notes) {
  for (int& note : notes) note = octaveAway(note, 1);
  return notes;
}

double count(std::size_t k) { return static_cast<double>(k); }

// The unhumanised chord under a block style: k x 0.008 s apart, ending `length` after each onset.
void addBlock(std::vector<Plan>& plans, const std::vector<int>& voicing, double length, std::uint8_t velocity,
              double gain) {
  for (std::size_t k = 0; k < voicing.size(); ++k) {
    const double onset = count(k) * 0.008;
    plans.push_back(plan(voicing[k], onset, onset + length, velocity, gain));
  }
}

// A figure spread evenly over the bar (B x k / m), humanised with jitter and level.
void addFigure(std::vector<Plan>& plans, const std::vector<int>& figure, double barDuration, double length,
               double nominal, Expression& expression) {
  // Keep the jitter draw before the level draw. In a 2 s bar, four notes start near 0, 0.5, 1 and
  // 1.5 s. The first may start slightly before 0, and late notes may end after the bar.
  const double m = count(figure.size());
  for (std::size_t k = 0; k < figure.size(); ++k) {
    const double onset = barDuration * count(k) / m + expression.jitter();
    const double level = expression.level(nominal);
    plans.push_back(humanised(figure[k], onset, onset + length, level));
  }
}

// The notes of a figure of indices into the notes; an index beyond the end stands for the last note.
template <std::size_t N>
std::vector<int> pick(const std::vector<int>& notes, const std::array<std::size_t, N>& indices) {
  // The notes must not be empty, or size() - 1 would wrap around. With only two notes, index 2
  // gives the second one.
  std::vector<int> figure;
  figure.reserve(N);
  for (std::size_t index : indices) figure.push_back(notes[std::min(index, notes.size() - 1)]);
  return figure;
}

} // namespace

std::vector<int> arpeggio(const std::vector<int>& notes) {
  if (notes.size() == 3) return {notes[0], notes[1], notes[2], notes[1]};
  if (notes.size() >= 5) return {notes.begin(), notes.begin() + 4};
  return notes;
}

std::vector<Plan> accompaniment(const std::vector<int>& voicing, int rootPitchClass, double barDuration,
                                PianoPlayStyle style, std::optional<std::uint64_t> expressionSeed) {
  std::vector<Plan> plans;
  if (!usable(barDuration, voicing.size())) return plans;
  const std::vector<int> notes = sorted(voicing);
  const double bar = barDuration;
  Expression expression(expressionSeed, 0.012);
  // Enough for every style: bass needs 3 per note plus 1, and the block styles need 1 per note
  // plus at most 6 figure notes.
  plans.reserve(notes.size() * 4 + 8);

  switch (style) {
  case PianoPlayStyle::block:
    // The fixed velocities here and below match their gains x 127, rounded: 0.7 gives 89, 0.63
    // gives 80, 0.56 gives 71.
    addBlock(plans, notes, 0.95 * bar, 89, 0.7);
    break;
  case PianoPlayStyle::arpeggio:
    addFigure(plans, arpeggio(notes), bar, 0.88 * bar, 0.7, expression);
    break;
  case PianoPlayStyle::leftHand:
    for (std::size_t k = 0; k < notes.size(); ++k) {
      const double onset = count(k) * 0.01;
      plans.push_back(plan(octaveAway(notes[k], -1), onset, onset + 0.95 * bar, 80, 0.63));
    }
    break;
  case PianoPlayStyle::bass: {
    // The double remainder brings negative input into 0 to 11, so the bass note lies in 36 to 47;
    // -1 becomes 47.
    const int root = ((rootPitchClass % 12) + 12) % 12 + 36;
    plans.push_back(plan(root, 0, 1.9 * bar / 4, 89, 0.7));
    // The root sounds alone on the first beat, then the chord repeats on the other three. Each
    // chord note draws a level but no jitter; adding one would shift the later draws.
    for (int beat = 1; beat <= 3; ++beat) {
      for (std::size_t k = 0; k < notes.size(); ++k) {
        const double onset = beat * bar / 4 + count(k) * 0.006;
        const double level = expression.level(0.385);
        plans.push_back(humanised(notes[k], onset, onset + 0.55 * bar / 4, level));
      }
    }
    break;
  }
  case PianoPlayStyle::blockArpeggio:
    addBlock(plans, notes, 0.98 * bar, 71, 0.56);
    // The figure runs an octave above the held chord, so the two layers do not strike the same
    // keys unless the voicing itself spans an octave.
    addFigure(plans, arpeggio(raised(notes)), bar, 0.88 * bar, 0.455, expression);
    break;
  case PianoPlayStyle::blockArpeggioTwo:
    addBlock(plans, notes, 0.98 * bar, 69, 0.546);
    addFigure(plans, pick(raised(notes), std::array<std::size_t, 5>{0, 1, 2, 1, 0}), bar, 0.82 * bar, 0.434,
              expression);
    break;
  case PianoPlayStyle::blockArpeggioThree:
    addBlock(plans, notes, 0.98 * bar, 69, 0.546);
    // For 60, 64, 67 the raised figure is 79, 72, 76, 79, 76, 72.
    addFigure(plans, pick(raised(notes), std::array<std::size_t, 6>{2, 0, 1, 2, 1, 0}), bar, 0.82 * bar, 0.434,
              expression);
    break;
  }
  sortPlans(plans);
  return plans;
}

std::vector<Plan> ukulele(const std::vector<int>& midis, double barDuration, UkuleleStyle style,
                          std::optional<std::uint64_t> expressionSeed, double velocity) {
  std::vector<Plan> plans;
  if (!usable(barDuration, midis.size())) return plans;
  const std::vector<int> notes = sorted(midis);
  const double bar = barDuration;
  const double loudness = velocity;
  Expression expression(expressionSeed, style == UkuleleStyle::fingerpick ? 0.010 : 0.006);

  // Jitter first, then the clamp to 0, then the level; the end counts from the clamped onset.
  auto add = [&](int midi, double nominalOnset, double length, double nominalLevel) {
    // A first note with jitter -0.002 starts at 0, and its length is counted from there.
    const double onset = std::max(nominalOnset + expression.jitter(), 0.0);
    const double level = expression.level(nominalLevel);
    plans.push_back(humanised(midi, onset, onset + length, level));
  };

  switch (style) {
  case UkuleleStyle::strum:
    plans.reserve(notes.size());
    // Notes are 0.018 s apart and jitter is at most 0.003 s either way, so the strum keeps its
    // low-to-high order.
    for (std::size_t k = 0; k < notes.size(); ++k) add(notes[k], count(k) * 0.018, 0.95 * bar, loudness);
    break;
  case UkuleleStyle::island: {
    enum class Stroke { down, up, rest };
    constexpr std::array<Stroke, 8> pattern = {Stroke::down, Stroke::rest, Stroke::down, Stroke::up,
                                               Stroke::rest, Stroke::up,   Stroke::down, Stroke::up};
    // An up-stroke plays the three highest notes from the top down (all of them when there are fewer than four).
    std::vector<int> upStroke(notes.rbegin(), notes.rend());
    // 60, 64, 67, 72 is reversed to 72, 67, 64, 60 and cut to 72, 67, 64.
    if (notes.size() >= 4) upStroke.resize(3);
    plans.reserve(notes.size() * 8);
    for (std::size_t slot = 0; slot < pattern.size(); ++slot) {
      // A rest uses no draws, so the pattern itself decides which draws each later stroke gets.
      if (pattern[slot] == Stroke::rest) continue;
      const bool down = pattern[slot] == Stroke::down;
      const std::vector<int>& stroke = down ? notes : upStroke;
      const double level = down ? loudness : 0.7 * loudness;
      for (std::size_t k = 0; k < stroke.size(); ++k)
        add(stroke[k], count(slot) * bar / 8 + count(k) * 0.014, 1.7 * bar / 8, level);
    }
    break;
  }
  case UkuleleStyle::fingerpick: {
    constexpr std::array<std::size_t, 6> indices = {0, 1, 2, 3, 2, 1};
    plans.reserve(indices.size());
    // Six even slots. With three notes, index 3 falls back to the last, giving positions 0, 1, 2,
    // 2, 2, 1. Each note rings for 0.9 of a bar, so later ones end after the bar does.
    for (std::size_t slot = 0; slot < indices.size(); ++slot)
      add(notes[std::min(indices[slot], notes.size() - 1)], count(slot) * bar / 6, 0.9 * bar, 0.85 * loudness);
    break;
  }
  }
  sortPlans(plans);
  return plans;
}

} // namespace ProgressionPlaybackPlanner

} // namespace zemtrio
