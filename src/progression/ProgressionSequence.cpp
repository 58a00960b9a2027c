/*
 * Turns the snapshot's steps into timed note plans, one bar at a time, and hands them to a sink.
 * prepare calls prepareBar until the bars reach the requested time; each bar gets its
 * accompaniment first and then its melody in the shared plans_ buffer. The bar counter, next start
 * time, previous voicing and expression generator carry over from bar to bar, so the result
 * depends on bars being made in order. A generated melody serves several bars until melodyIsStale
 * asks for a new one.
 */
#include "progression/ProgressionSequence.h"

#include "progression/MelodyGenerator.h"
#include "progression/ProgressionPlaybackPlanner.h"
#include "progression/StepNotes.h"

#include "theory/ChordEngine.h"
#include "theory/Ukulele.h"
#include "theory/VoiceLeading.h"

#include <algorithm>

namespace zemtrio {

namespace {

// In seconds: with through at 2.0, a bar starting at 2.004 is still prepared, since 1.998 < 2.0.
constexpr double lookAheadMargin = 0.006;
constexpr double boundaryMemory = 2;
constexpr double ukuleleVelocity = 0.72;

// An infinite solo counts as one pass because it gets a new melody each time round instead of a
// longer one.
std::size_t passesOf(SoloLoop soloLoop) {
  switch (soloLoop) {
  case SoloLoop::twice:
    return 2;
  case SoloLoop::fourTimes:
    return 4;
  case SoloLoop::once:
  case SoloLoop::infinite:
    return 1;
  }
  return 1;
}

} // namespace

ProgressionSequence::ProgressionSequence(ProgressionPlaybackSnapshot snapshot)
    : snapshot_(std::move(snapshot)), expression_(snapshot_.seed) {}

// Four beats of 60 / bpm seconds: 120 gives 2 s, and 300 is capped to 220, about 1.09 s. The
// result must stay positive, or the loop in prepare would not end.
double ProgressionSequence::barDuration(double bpm) {
  if (bpm >= 50) return 240 / std::min(bpm, 220.0);
  return 4.8;
}

void ProgressionSequence::prepare(double through, ProgressionNoteSink& renderer) {
  while (!snapshot_.steps.empty() && nextBarStart_ - lookAheadMargin < through) prepareBar(renderer);
  while (boundaries_.size() >= 3 && boundaries_[1].time < through - boundaryMemory) boundaries_.pop_front();
}

int ProgressionSequence::barIndex(double at) const {
  int index = 0;
  // Boundaries are stored in ascending time, so the scan can stop at the first later one.
  for (const Boundary& boundary : boundaries_) {
    if (boundary.time <= at)
      index = boundary.index;
    else
      break;
  }
  return index;
}

void ProgressionSequence::prepareBar(ProgressionNoteSink& renderer) {
  const long long stepCount = static_cast<long long>(snapshot_.steps.size());
  const int index = static_cast<int>(barNumber_ % stepCount);
  // Each pass starts voice leading afresh, so its first chord does not depend on the last chord of
  // the pass before.
  if (index == 0) previousVoicing_.reset();
  const ProgressionStep& step = snapshot_.steps[static_cast<std::size_t>(index)];
  const double bar = barDuration(snapshot_.bpm);

  plans_.clear();
  // The accompaniment must come first: it assigns the whole list, while the melody is appended to
  // it.
  addAccompaniment(step, bar, plans_);
  if (snapshot_.melody) addMelody(bar, plans_);

  renderer.schedule(plans_, nextBarStart_);
  boundaries_.push_back(Boundary{nextBarStart_, index});
  // Starts accumulate bar by bar, so a new tempo moves only the bars after those already prepared.
  nextBarStart_ += bar;
  ++barNumber_;
}

void ProgressionSequence::addAccompaniment(const ProgressionStep& step, double bar,
                                           std::vector<ProgressionPlaybackNotePlan>& plans) {
  if (snapshot_.instrument == Instrument::ukulele) {
    // The expression seed is drawn whenever the accompaniment is on, even when the chord has no fingering.
    if (!snapshot_.accompaniment) return;
    const std::uint64_t seed = expression_.next();
    plans = ProgressionPlaybackPlanner::ukulele(Ukulele::fingeringMIDIs(step.name), bar, snapshot_.ukuleleStyle, seed,
                                                ukuleleVelocity);
    return;
  }

  std::vector<int> voicing = StepNotes::ownVoicing(step);
  if (voicing.empty()) voicing = VoiceLeading::voice(ChordEngine::pitchClasses(step.name), previousVoicing_);
  // Remembered even when the accompaniment is off, so switching it on mid-pass continues the same
  // voice leading.
  previousVoicing_ = voicing;
  if (!snapshot_.accompaniment) return;
  int root = 0;
  if (auto parsed = ChordEngine::parse(step.name)) root = parsed->root;
  const std::uint64_t seed = expression_.next();
  plans = ProgressionPlaybackPlanner::accompaniment(voicing, root, bar, snapshot_.style, seed);
}

bool ProgressionSequence::melodyIsStale() const {
  if (!melodyConfiguration_) return true;
  const ProgressionPlaybackSnapshot& made = *melodyConfiguration_;
  // Only what shapes the melody is compared; a change of tempo or style keeps the current one.
  if (made.steps != snapshot_.steps || made.key.tonic != snapshot_.key.tonic || made.key.mode != snapshot_.key.mode ||
      made.key.locked != snapshot_.key.locked || made.difficulty != snapshot_.difficulty ||
      made.soloLoop != snapshot_.soloLoop || made.seed != snapshot_.seed)
    return true;
  if (snapshot_.soloLoop == SoloLoop::infinite) {
    // The minimum of 1 avoids a remainder by zero. With 4 melody bars, a new melody is due at bars
    // 0, 4, 8 and so on.
    const long long count = std::max<long long>(static_cast<long long>(melodyBars_.size()), 1);
    return barNumber_ % count == 0;
  }
  return false;
}

void ProgressionSequence::regenerateMelody() {
  const std::size_t passes = passesOf(snapshot_.soloLoop);
  std::vector<ProgressionStep> progression;
  progression.reserve(snapshot_.steps.size() * passes);
  for (std::size_t pass = 0; pass < passes; ++pass)
    progression.insert(progression.end(), snapshot_.steps.begin(), snapshot_.steps.end());
  // An infinite solo draws a new seed for each melody; the others reuse the snapshot's seed.
  const std::uint64_t seed = snapshot_.soloLoop == SoloLoop::infinite ? expression_.next() : snapshot_.seed;
  melodyBars_ = MelodyGenerator::generate(progression, snapshot_.key, snapshot_.difficulty, seed);
  melodyConfiguration_ = snapshot_;
}

void ProgressionSequence::addMelody(double bar, std::vector<ProgressionPlaybackNotePlan>& plans) {
  if (melodyIsStale()) regenerateMelody();
  if (melodyBars_.empty()) return;
  const auto count = static_cast<long long>(melodyBars_.size());
  // Indexed by the overall bar number, so a melody made mid-progression stays in step with the
  // chords: with 4 steps and 8 melody bars, bar 10 takes melody bar 2 and step 2.
  const std::vector<MelodyNote>& notes = melodyBars_[static_cast<std::size_t>(barNumber_ % count)];
  for (const MelodyNote& note : notes) {
    // Beats become seconds from the bar's start: in a 2 s bar, beat 1.5 falls at 0.75 s.
    plans.push_back(ProgressionPlaybackNotePlan{note.midi, note.startBeat * bar / 4,
                                                (note.startBeat + note.durationBeats) * bar / 4, note.velocity,
                                                std::nullopt, ProgressionPlaybackNotePlan::Layer::melody});
  }
}

} // namespace zemtrio
