#pragma once

#include "core/Uuid.h"

#include <filesystem>

namespace zemtrio {

// A capture that has stopped: its raw recording, and where loop time zero lies in it (host-clock seconds of the
// file's first frame and of loop time zero, and how much later than its moment a sound reaches the recording).
// A base recording begins at its first note, whose attack is searched for near loop time zero; an overdub begins at
// the loop's boundary, where nothing need be played, so its stem starts there.
struct FinishedCapture {
  Uuid loopID;
  Uuid layerID;
  std::filesystem::path rawFile;
  double fileStartHostSeconds = 0;
  double anchorHostSeconds = 0;
  double latencySeconds = 0;
  bool alignsToFirstNote = true;
};

} // namespace zemtrio
