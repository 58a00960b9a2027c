#include "Groups.h"

void addSoundOps(BatchOpTable& /*ops*/) {}
