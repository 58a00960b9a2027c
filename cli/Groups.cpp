/*
 * Builds the batch operation table by passing one table through the groups' adders.
 */
#include "Groups.h"

namespace zemtrio {

BatchOpTable allBatchOps() {
  BatchOpTable ops;
  addTheoryOps(ops);
  addProgressionOps(ops);
  addLoopOps(ops);
  addMidiOps(ops);
  addSoundOps(ops);
  addModelOps(ops);
  return ops;
}

} // namespace zemtrio
