/*
 * Passes a sequence's first bars on to a sink and drops the later ones, while the sequence is
 * prepared as usual.
 */
#include "playback/BarLimit.h"

namespace zemtrio {

namespace {

class LimitedSink final : public ProgressionNoteSink {
public:
  LimitedSink(BarLimit& limit, ProgressionNoteSink& sink) : limit_(limit), sink_(sink) {}

  void schedule(const std::vector<ProgressionPlaybackNotePlan>& plans, double barStart) override {
    // With a limit of 2, counts 0 and 1 pass and 2 is dropped.
    if (!limit_.bars || limit_.handedOn < *limit_.bars) sink_.schedule(plans, barStart);
    ++limit_.handedOn;
  }

private:
  BarLimit& limit_;
  ProgressionNoteSink& sink_;
};

} // namespace

void BarLimit::prepare(ProgressionSequence& sequence, double through, ProgressionNoteSink& sink) {
  // The wrapper lasts for one call; the count lives in the limit and carries on across calls.
  LimitedSink limited(*this, sink);
  sequence.prepare(through, limited);
}

} // namespace zemtrio
