#include "Groups.h"

void addMidiCommands(CommandTable& /*commands*/) {}
