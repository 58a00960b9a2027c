#pragma once

#include "sampler/NoteEnvelope.h"
#include "sampler/NoteSample.h"

#include "sampler/PianoBank.h"

#include <filesystem>
#include <map>
#include <memory>

namespace zemtrio {

// What one PCM renderer plays with: samples by the MIDI note they were recorded at, the envelope and the
// overall level.
struct SampleBank {
  static constexpr float pianoGain = 1.0F;
  static constexpr float ukuleleGain = 0.31F;

  std::map<int, std::shared_ptr<const NoteSample>> samples;
  NoteEnvelope envelope = NoteEnvelope::piano();
  float gain = pianoGain;

  // The entry recorded at `midi`, else the nearest one (at equal distance the higher); nullptr when empty.
  const std::pair<const int, std::shared_ptr<const NoteSample>>* nearest(int midi) const;

  // The decoded piano notes with the piano envelope and gain; buffers no sample can read are left out.
  static SampleBank piano(const PianoBank& bank);
  // The ukulele recordings of UkuleleSampleMap in the samples folder, each in its file's own format, with the
  // ukulele envelope and gain. Throws PlatformError when any of them cannot be read.
  static SampleBank ukulele(const std::filesystem::path& samplesFolder);
};

} // namespace zemtrio
