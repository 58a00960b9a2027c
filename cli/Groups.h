#pragma once

#include "BatchOp.h"
#include "Command.h"

namespace zemtrio {

// Each group of the engine adds its people commands and batch operations.
void addTheoryCommands(CommandTable& commands);
void addTheoryOps(BatchOpTable& ops);
void addProgressionCommands(CommandTable& commands);
void addProgressionOps(BatchOpTable& ops);
void addLoopCommands(CommandTable& commands);
void addLoopOps(BatchOpTable& ops);
void addMidiCommands(CommandTable& commands);
void addMidiOps(BatchOpTable& ops);
void addKeyboardCommands(CommandTable& commands);
void addPlayCommands(CommandTable& commands);
void addRecordCommands(CommandTable& commands);
void addSoundCommands(CommandTable& commands);
void addSoundOps(BatchOpTable& ops);
void addModelOps(BatchOpTable& ops);
void addStoreCommands(CommandTable& commands);

// The batch operations of every group.
BatchOpTable allBatchOps();

} // namespace zemtrio
