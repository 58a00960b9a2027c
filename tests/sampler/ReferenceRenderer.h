#pragma once

#include "sampler/SampleBank.h"

#include "progression/ProgressionPlaybackNotePlan.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zemtrio {

// The sampler's formulas written out plainly, one frame and one channel at a time: the yardstick for
// ProgressionPCMRenderer. Voices are never forgotten, which changes nothing that is heard.
class ReferenceRenderer {
public:
  ReferenceRenderer(double sampleRate, std::size_t channels, SampleBank bank);

  void schedule(const std::vector<ProgressionPlaybackNotePlan>& plans, double barStart);
  std::vector<std::vector<float>> render(std::size_t count);

private:
  struct Voice {
    std::int64_t start;
    std::int64_t gateEnd;
    std::int64_t end;
    float gain;
    double rate;
    std::shared_ptr<const NoteSample> sample;
  };

  void add(const ProgressionPlaybackNotePlan& plan, double barStart);
  double attackLevel(double x) const;
  double releaseLevel(double y) const;
  double level(const Voice& voice, std::int64_t j) const;
  double value(const Voice& voice, std::int64_t j, std::size_t channel) const;

  double sampleRate_;
  std::size_t channels_;
  SampleBank bank_;
  std::int64_t frame_ = 0;
  std::vector<Voice> voices_;
};

} // namespace zemtrio
