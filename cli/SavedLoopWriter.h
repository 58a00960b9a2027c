#pragma once

#include "loops/SavedLoop.h"

namespace zemtrio {

// Adds a loop to the user's saved loops as the app does (at the front), under the store's lock. A loops file that
// could not be read whole is kept aside, and stderr says where. Throws when the store is in use or cannot be
// written.
namespace SavedLoopWriter {

void add(const SavedLoop& loop);

} // namespace SavedLoopWriter

} // namespace zemtrio
