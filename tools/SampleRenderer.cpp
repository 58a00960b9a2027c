/*
 * Plays single notes through a FluidSynth synthesizer and returns each as a stereo buffer. The
 * constructor sets up one synthesizer that all renders share, so each render first silences what
 * the last one left. A note is then rendered in two stretches, before and after its release, and
 * faded at the end.
 */
#include "SampleRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace zemtrio {

namespace {

// Peaks near 0.3 (-10 dBFS) at velocity 100: room for the chords the engine stacks.
constexpr double synthGain = 1.4;

} // namespace

SampleRenderer::SampleRenderer(const std::filesystem::path& soundFont, double sampleRate)
    : sampleRate_(sampleRate), settings_(new_fluid_settings()) {
  // Set before the synthesizer is created, because it takes its sample rate from the settings at
  // creation.
  fluid_settings_setnum(settings_, "synth.sample-rate", sampleRate);
  fluid_settings_setnum(settings_, "synth.gain", synthGain);
  fluid_settings_setint(settings_, "synth.reverb.active", 0);
  fluid_settings_setint(settings_, "synth.chorus.active", 0);
  synth_ = new_fluid_synth(settings_);
  if (!synth_ || fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED) {
    // The destructor does not run when a constructor throws, so both objects are freed here.
    if (synth_) delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
    throw std::runtime_error("Cannot load the SoundFont " + soundFont.string());
  }
}

// The synthesizer uses the settings, so it is deleted first.
SampleRenderer::~SampleRenderer() {
  delete_fluid_synth(synth_);
  delete_fluid_settings(settings_);
}

PCMBuffer SampleRenderer::render(int program, int midi, int velocity, const Timing& timing) {
  const auto frames = [this](double seconds) { return static_cast<std::size_t>(std::lround(seconds * sampleRate_)); };
  PCMBuffer buffer({sampleRate_, 2}, frames(timing.length));
  buffer.setFrameLength(buffer.frameCapacity());

  fluid_synth_all_sounds_off(synth_, 0);
  fluid_synth_program_change(synth_, 0, program);
  fluid_synth_noteon(synth_, 0, midi, velocity);
  // A release beyond the length is cut to it, leaving the second stretch empty.
  const std::size_t release = std::min(frames(timing.release), buffer.frameLength());
  renderInto(buffer, 0, release);
  fluid_synth_noteoff(synth_, 0, midi);
  renderInto(buffer, release, buffer.frameLength());

  // A raised-cosine fade, so that whatever still rings ends without a click.
  const std::size_t fade = std::min(frames(timing.fade), buffer.frameLength());
  const std::size_t fadeStart = buffer.frameLength() - fade;
  for (std::size_t i = 0; i < fade; ++i) {
    // With 882 frames (0.02 s at 44100 Hz) the last has i + 1 = 882, so cos(pi) = -1 and the gain
    // reaches 0.
    const double gain = 0.5 * (1 + std::cos(std::numbers::pi * static_cast<double>(i + 1) / static_cast<double>(fade)));
    for (std::size_t c = 0; c < 2; ++c) buffer.channel(c)[fadeStart + i] *= static_cast<float>(gain);
  }
  return buffer;
}

void SampleRenderer::renderInto(PCMBuffer& buffer, std::size_t from, std::size_t to) {
  // FluidSynth renders in int-sized calls; a block keeps each call small.
  constexpr std::size_t block = 4096;
  for (std::size_t at = from; at < to; at += block) {
    const auto count = static_cast<int>(std::min(block, to - at));
    fluid_synth_write_float(synth_, count, buffer.channel(0).data() + at, 0, 1, buffer.channel(1).data() + at, 0, 1);
  }
}

} // namespace zemtrio
