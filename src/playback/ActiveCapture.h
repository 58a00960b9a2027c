#pragma once

#include "playback/ArmedCapture.h"
#include "playback/FinishedCapture.h"

#include "platform/audiofile/AudioFileWriter.h"

#include <filesystem>
#include <optional>

namespace zemtrio {

// A capture being written to its raw file (the writer is none once the file is closed). Held by a shared pointer:
// a capture is told apart from the next by identity.
struct ActiveCapture {
  ArmedCapture ids;
  std::filesystem::path rawFile;
  // Where its stem goes, fixed when it begins.
  std::filesystem::path storeRoot;
  std::optional<AudioFileWriter> writer;
  double fileStartHostSeconds = 0;
  double anchorHostSeconds = 0;
  double latencySeconds = 0;

  FinishedCapture finished() const {
    return {ids.loopID,          ids.layerID,    rawFile, fileStartHostSeconds, anchorHostSeconds,
            latencySeconds, ids.start == CaptureStart::firstNote};
  }
};

} // namespace zemtrio
