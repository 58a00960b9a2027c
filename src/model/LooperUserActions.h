#pragma once

#include "model/UserAction.h"

#include <vector>

namespace zemtrio {

// The looper's part of the table of user actions (UserActions holds them all): opening and leaving it, the loops
// saved, its buttons, its dialogs' choices and the edits of the loop it shows.
namespace LooperUserActions {

std::vector<UserAction> all();

} // namespace LooperUserActions

} // namespace zemtrio
