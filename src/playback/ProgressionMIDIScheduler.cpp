/*
 * Keeps a list of note instances that planning extends and sending consumes. Each new plan is
 * compared with the latest instance on its key, and is merged into it, shortens it or leaves it
 * alone. Taking events sets the sent flags, which then decide what may still change, what can be
 * forgotten and what a halt must release.
 */
#include "playback/ProgressionMIDIScheduler.h"

#include <algorithm>
#include <tuple>

namespace zemtrio {

void ProgressionMIDIScheduler::schedule(const std::vector<ProgressionPlaybackNotePlan>& plans, double barStart) {
  std::vector<ProgressionPlaybackNotePlan> sorted = plans;
  // Plans go in by onset because add compares each one only with the latest instance on its key.
  std::ranges::stable_sort(sorted, {}, &ProgressionPlaybackNotePlan::offset);
  for (const ProgressionPlaybackNotePlan& plan : sorted) add(plan, barStart);
}

void ProgressionMIDIScheduler::add(const ProgressionPlaybackNotePlan& plan, double barStart) {
  if (plan.midi < 0 || plan.midi > 127) return;
  const double on = std::max(barStart + plan.offset, 0.0);
  const double off = barStart + plan.endOffset;
  if (!(on < off)) return;
  // At least 1, since velocity 0 in an event means note-off.
  const auto velocity = static_cast<std::uint8_t>(std::clamp<int>(plan.velocity, 1, 127));

  std::shared_ptr<Instance>& latest = latest_[static_cast<std::size_t>(plan.midi)];
  if (latest && !latest->offSent && latest->off > on - releaseGap) {
    if (on - latest->on < mergeWindow) {
      latest->off = std::max(off, latest->off);
      if (!latest->onSent) latest->velocity = std::max(latest->velocity, velocity);
      return;
    }
    // A key held from 0.5 to 1.2 and struck again at 1.0 is now released at 0.99. The merge above
    // took onsets under 15 ms apart, so the shortened note still lasts about 5 ms or more.
    latest->off = on - releaseGap;
  }
  latest = std::make_shared<Instance>(Instance{plan.midi, on, off, velocity});
  instances_.push_back(latest);
}

std::vector<ProgressionMIDIScheduler::Event> ProgressionMIDIScheduler::take(double before) {
  std::vector<Event> events;
  for (const std::shared_ptr<Instance>& instance : instances_) {
    if (!instance->onSent && instance->on < before) {
      instance->onSent = true;
      events.push_back({instance->on, instance->midi, instance->velocity});
    }
    if (instance->onSent && !instance->offSent && instance->off < before) {
      instance->offSent = true;
      events.push_back({instance->off, instance->midi, 0});
    }
  }
  std::ranges::sort(events, {},
                    [](const Event& event) { return std::tuple(event.time, event.velocity != 0, event.midi); });
  return events;
}

void ProgressionMIDIScheduler::forgetReleasedBefore(double before) {
  std::erase_if(instances_, [before](const std::shared_ptr<Instance>& instance) {
    return instance->offSent && instance->off < before;
  });
}

std::set<int> ProgressionMIDIScheduler::sounding(double at) const {
  std::set<int> notes;
  for (const std::shared_ptr<Instance>& instance : instances_)
    if (instance->on <= at && at < instance->off) notes.insert(instance->midi);
  return notes;
}

std::set<int> ProgressionMIDIScheduler::keysToRelease(double at) const {
  std::set<int> keys;
  // If a note-off at 2.0 was taken and playback halts at 1.9, the key still counts, because 2.0 >=
  // 1.9.
  for (const std::shared_ptr<Instance>& instance : instances_)
    if (instance->onSent && (!instance->offSent || instance->off >= at)) keys.insert(instance->midi);
  return keys;
}

} // namespace zemtrio
