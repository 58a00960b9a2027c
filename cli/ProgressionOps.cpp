#include "Groups.h"

void addProgressionOps(BatchOpTable& /*ops*/) {}
