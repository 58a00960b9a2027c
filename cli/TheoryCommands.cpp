#include "Groups.h"

void addTheoryCommands(CommandTable& /*commands*/) {}
