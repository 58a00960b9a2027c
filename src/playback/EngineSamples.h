#pragma once

#include "platform/audio/AudioFormat.h"
#include "sampler/PianoBankLoader.h"
#include "sampler/PianoDecoder.h"
#include "sampler/SampleBank.h"

#include <filesystem>
#include <functional>

namespace zemtrio {

// Where the audio engine gets its recordings: the piano notes (decoded in the background, several at once) and
// the ukulele set (loaded when first needed). Tests hand it made-up ones.
struct EngineSamples {
  // The piano recordings' format, in which every piano note is decoded (the engine converts them to its output's
  // rate).
  AudioFormat pianoFormat{44'100, 2};
  // One piano note in `pianoFormat`, or at the rate the engine asks where the decoder can; called on the loader's
  // threads; throws when the note cannot be read.
  PianoDecoder piano;
  // The ukulele recordings; called on the main executor; throws PlatformError when any cannot be read.
  std::function<SampleBank()> ukulele;

  // The samples folder of the program (SampleResources), through the user's decoded sample cache: each note kept
  // at the rate the engine plays it at, so that a start with a warm cache decodes and converts nothing.
  static EngineSamples fromFolder(const std::filesystem::path& folder);
};

} // namespace zemtrio
