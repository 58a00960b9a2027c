#pragma once

#include "platform/audio/PCMBuffer.h"

#include <fluidsynth.h>

#include <filesystem>

namespace zemtrio {

// One note of a General MIDI SoundFont rendered dry (no reverb, no chorus) into a stereo buffer, with
// FluidSynth. A renderer is used by one thread at a time.
class SampleRenderer {
public:
  // How a note sounds in its file, in seconds: struck at 0, released at `release`, the file ending at
  // `length` with the last `fade` seconds faded out.
  struct Timing {
    double length;
    double release;
    double fade;
  };

  // Throws std::runtime_error when the SoundFont cannot be loaded.
  SampleRenderer(const std::filesystem::path& soundFont, double sampleRate);
  ~SampleRenderer();
  SampleRenderer(const SampleRenderer&) = delete;
  SampleRenderer& operator=(const SampleRenderer&) = delete;

  PCMBuffer render(int program, int midi, int velocity, const Timing& timing);

private:
  void renderInto(PCMBuffer& buffer, std::size_t from, std::size_t to);

  double sampleRate_;
  fluid_settings_t* settings_;
  fluid_synth_t* synth_;
};

} // namespace zemtrio
