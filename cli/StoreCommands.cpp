#include "Groups.h"

void addStoreCommands(CommandTable& /*commands*/) {}
