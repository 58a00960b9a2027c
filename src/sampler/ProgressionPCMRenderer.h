#pragma once

#include "sampler/EnvelopePhase.h"
#include "sampler/SampleBank.h"

#include "platform/audio/PCMBuffer.h"
#include "progression/ProgressionNoteSink.h"

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <vector>

namespace zemtrio {

// The progression sampler: every planned note becomes a voice playing the nearest recorded sample, resampled to
// the note, shaped by the bank's attack/release envelope and summed (not clipped) into float PCM. Frame f is at
// f / sampleRate seconds on the playback time line. Not thread-safe: the owning transport calls it on its
// serial queue, ahead of the audio clock (so it may allocate).
class ProgressionPCMRenderer final : public ProgressionNoteSink {
public:
  // One scheduled note.
  struct Voice {
    std::uint64_t id = 0; // 1 for the first voice, then increasing
    int midi = 0;
    std::int64_t start = 0;   // first output frame
    std::int64_t gateEnd = 0; // the key goes up here and the release begins; always after `start`
    std::int64_t end = 0;     // the voice is silent from here on
    float gain = 0;           // bank gain × note gain
    double rate = 1;          // sample frames per output frame
    std::shared_ptr<const NoteSample> sample;
    bool melody = false;
    double releaseLevel = 0; // the attack's level at gateEnd, where the release starts from
  };

  // sampleRate > 0 and channels >= 1: the output format.
  ProgressionPCMRenderer(double sampleRate, std::size_t channels, SampleBank bank);

  // Adds a voice for every plan that sounds: offset < endOffset, a sample in the bank, and a key that goes up
  // after the (raised) start.
  void schedule(const std::vector<ProgressionPlaybackNotePlan>& plans, double barStart) override;

  // Renders the next `count` frames, one list of `count` floats per output channel, and advances frame().
  std::vector<std::vector<float>> render(std::size_t count);
  // The same into `output`, whose frame length becomes `count`. Throws std::invalid_argument for a buffer with
  // fewer channels or a smaller capacity.
  void render(PCMBuffer& output, std::size_t count);

  // The notes of the voices whose key is down at `frame` (start <= frame < gateEnd).
  std::set<int> sounding(std::int64_t frame) const;
  // The same, melody voices only.
  std::set<int> soundingMelody(std::int64_t frame) const;

  double sampleRate() const noexcept { return sampleRate_; }
  std::size_t channels() const noexcept { return channels_; }
  const SampleBank& bank() const noexcept { return bank_; }
  // The next frame to render; 0 at creation.
  std::int64_t frame() const noexcept { return frame_; }
  // Scheduled and sounding voices in scheduling order; each stays one second after it falls silent.
  const std::vector<Voice>& voices() const noexcept { return voices_; }
  // The largest `end` of the listed voices (0 with none): nothing scheduled sounds from there on.
  std::int64_t lastEnd() const noexcept;

private:
  // Envelope levels are made for this many frames at a time.
  static constexpr std::size_t blockFrames = 512;

  void add(const ProgressionPlaybackNotePlan& plan, double barStart);
  std::int64_t endOf(const Voice& voice) const noexcept;
  void renderInto(std::span<float* const> output, std::size_t count) noexcept;
  void renderBlock(std::span<float* const> output, std::size_t at, std::size_t count) noexcept;
  void fillLevels(const Voice& voice, std::int64_t first, std::size_t count) noexcept;
  // Sample: float, or std::int16_t (PCM16).
  template <typename Sample>
  void mixVoice(std::span<const Sample* const> sources, const Voice& voice, std::size_t frames, std::int64_t first,
                std::size_t length) noexcept;
  std::set<int> keysDown(std::int64_t frame, bool melodyOnly) const;

  double sampleRate_;
  std::size_t channels_;
  SampleBank bank_;
  EnvelopePhase attack_;
  EnvelopePhase release_;
  std::int64_t releaseFrames_;
  std::int64_t frame_ = 0;
  std::vector<Voice> voices_;
  std::uint64_t sequence_ = 0;
  std::vector<float> levels_;                  // one block of gain × envelope for the voice being mixed
  std::vector<const float*> sources_;          // the voice's sample channel for each output channel (a float sample)
  std::vector<const std::int16_t*> sources16_; // the same of a 16-bit sample
  std::vector<float*> outputs_;                // where the voice's frames go in each output channel
};

} // namespace zemtrio
