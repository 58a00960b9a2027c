#include "Groups.h"

void addTheoryOps(BatchOpTable& /*ops*/) {}
