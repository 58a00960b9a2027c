#pragma once

#include "platform/audio/PCMBuffer.h"

namespace zemtrio {

// One audio file open for writing, as the codec module writes it (AudioFileWriter is how the rest of the system
// uses it). One thread at a time; destroying it closes the file, ignoring failures.
class AudioFileEncoding {
public:
  virtual ~AudioFileEncoding() = default;

  virtual void write(const PCMBuffer& buffer) = 0;
  virtual void close() = 0;
};

} // namespace zemtrio
