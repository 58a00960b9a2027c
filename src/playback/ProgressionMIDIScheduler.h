#pragma once

#include "progression/ProgressionNoteSink.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace zemtrio {

// Turns the planned notes of a progression into note-on/note-off pairs that never overlap on one key, and hands
// them out ahead of time for sending. Times are seconds on the playback time line. Not thread-safe: the MIDI
// transport calls it on its serial queue.
class ProgressionMIDIScheduler final : public ProgressionNoteSink {
public:
  // One scheduled note, shared by the list and the latest-per-key table so that a later plan can move its release.
  struct Instance {
    int midi = 0;
    double on = 0;
    double off = 0;            // moved by later plans on the same key
    std::uint8_t velocity = 1; // 1-127
    bool onSent = false;       // the note-on has been taken
    bool offSent = false;      // the note-off has been taken
  };

  // One message to send; velocity 0 is a note-off.
  struct Event {
    double time = 0;
    int midi = 0;
    std::uint8_t velocity = 0;

    bool operator==(const Event&) const = default;
  };

  // Onsets on one key closer than this are one note (say a melody note on a key the chord strikes too).
  static constexpr double mergeWindow = 0.015;
  // A key still held is released this long before its next onset.
  static constexpr double releaseGap = 0.01;

  // Ignores notes outside 0-127 and plans that end before they start; an onset before 0 is raised to 0.
  void schedule(const std::vector<ProgressionPlaybackNotePlan>& plans, double barStart) override;

  // Marks as taken and returns every note-on and note-off before `before` that was not taken yet (a note-off
  // only once its note-on is taken): by time, note-offs before note-ons at equal times, lower notes first.
  std::vector<Event> take(double before);
  // Forgets the notes whose note-off was taken and falls before `before`.
  void forgetReleasedBefore(double before);
  // The notes whose key is down at `at`: on <= at < off.
  std::set<int> sounding(double at) const;
  // The keys to release when playback halts at `at`: those whose note-on was taken and whose note-off was not,
  // or was taken but falls at or after `at`, so that the flush that comes with a halt has just dropped it.
  std::set<int> keysToRelease(double at) const;

  // Scheduled notes in scheduling order.
  const std::vector<std::shared_ptr<Instance>>& instances() const noexcept { return instances_; }

private:
  void add(const ProgressionPlaybackNotePlan& plan, double barStart);

  std::vector<std::shared_ptr<Instance>> instances_;
  // The most recent instance of each key; it may outlive its place in the list once released, harmlessly, since
  // a released note is never merged into or cut.
  std::array<std::shared_ptr<Instance>, 128> latest_;
};

} // namespace zemtrio
