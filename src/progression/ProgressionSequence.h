#pragma once

#include "progression/MelodyNote.h"
#include "progression/PlaybackRandom.h"
#include "progression/ProgressionNoteSink.h"
#include "progression/ProgressionPlaybackSnapshot.h"

#include <deque>
#include <optional>
#include <vector>

namespace zemtrio {

// Turns a snapshot into an endless stream of bars, one chord per bar, delivered to a note sink ahead of the
// playback clock. One per playback run; not thread-safe: every call, including the replacement of the
// snapshot, happens on the owning transport's serial queue.
class ProgressionSequence {
public:
  // Start time and step index of one prepared bar.
  struct Boundary {
    double time = 0;
    int index = 0;

    bool operator==(const Boundary&) const = default;
  };

  explicit ProgressionSequence(ProgressionPlaybackSnapshot snapshot);

  // Prepares, in order, every bar that starts before `through` (with a 6 ms margin) and hands each to the sink,
  // also when its plan list is empty; then forgets boundaries more than 2 s in the past (keeping at least two).
  void prepare(double through, ProgressionNoteSink& renderer);

  // The step index of the bar heard at time s: the index of the last boundary whose time is <= s; 0 when none.
  int barIndex(double at) const;

  // Takes effect from the next bar prepared; nothing else is reset.
  void replaceSnapshot(ProgressionPlaybackSnapshot snapshot) { snapshot_ = std::move(snapshot); }

  // 240 / min(bpm, 220) seconds when bpm >= 50, otherwise (also for NaN) 4.8 s.
  static double barDuration(double bpm);

  const ProgressionPlaybackSnapshot& snapshot() const { return snapshot_; }
  double nextBarStart() const { return nextBarStart_; }
  long long barNumber() const { return barNumber_; }
  const std::optional<std::vector<int>>& previousVoicing() const { return previousVoicing_; }
  const std::vector<std::vector<MelodyNote>>& melodyBars() const { return melodyBars_; }
  const std::optional<ProgressionPlaybackSnapshot>& melodyConfiguration() const { return melodyConfiguration_; }
  const PlaybackRandom& expression() const { return expression_; }
  const std::deque<Boundary>& boundaries() const { return boundaries_; }

private:
  void prepareBar(ProgressionNoteSink& renderer);
  void addAccompaniment(const ProgressionStep& step, double bar, std::vector<ProgressionPlaybackNotePlan>& plans);
  void addMelody(double bar, std::vector<ProgressionPlaybackNotePlan>& plans);
  bool melodyIsStale() const;
  void regenerateMelody();

  ProgressionPlaybackSnapshot snapshot_;
  double nextBarStart_ = 0;
  long long barNumber_ = 0;
  std::optional<std::vector<int>> previousVoicing_;
  std::vector<std::vector<MelodyNote>> melodyBars_;
  std::optional<ProgressionPlaybackSnapshot> melodyConfiguration_;
  PlaybackRandom expression_;
  std::deque<Boundary> boundaries_;
  std::vector<ProgressionPlaybackNotePlan> plans_; // reused between bars
};

} // namespace zemtrio
