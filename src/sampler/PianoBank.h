#pragma once

#include "platform/audio/PCMBuffer.h"
#include "platform/runtime/PlatformError.h"
#include "sampler/SampleResources.h"

#include <map>
#include <memory>

namespace zemtrio {

// The decoded piano samples by MIDI note. A note whose file is missing, unreadable, empty, too long or in
// another format is absent from `buffers`, and `failures` says why.
struct PianoBank {
  std::map<int, std::shared_ptr<const PCMBuffer>> buffers;
  std::map<int, PlatformError> failures;

  bool isComplete() const { return buffers.size() == static_cast<std::size_t>(SampleResources::pianoNoteCount); }
};

} // namespace zemtrio
