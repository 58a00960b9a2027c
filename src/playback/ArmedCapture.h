#pragma once

#include "loops/CaptureStart.h"
#include "core/Uuid.h"

namespace zemtrio {

// The capture the next begin starts.
struct ArmedCapture {
  Uuid loopID;
  Uuid layerID;
  CaptureStart start = CaptureStart::firstNote;
};

} // namespace zemtrio
