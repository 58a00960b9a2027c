#include "Groups.h"

void addSoundCommands(CommandTable& /*commands*/) {}
