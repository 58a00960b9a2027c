#pragma once

#include "progression/Uuid.h"

#include <filesystem>

namespace zemtrio {

// A capture that has stopped: its raw recording, and where loop time zero lies in it (host-clock seconds of the
// file's first frame and of loop time zero).
struct FinishedCapture {
  Uuid loopID;
  Uuid layerID;
  std::filesystem::path rawFile;
  double fileStartHostSeconds = 0;
  double anchorHostSeconds = 0;
};

} // namespace zemtrio
