#include "Groups.h"

void addMidiOps(BatchOpTable& /*ops*/) {}
