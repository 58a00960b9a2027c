#include "Groups.h"

void addProgressionCommands(CommandTable& /*commands*/) {}
