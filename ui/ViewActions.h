#pragma once

#include "model/AppModel.h"
#include "model/UserActionArgument.h"
#include "model/UserActionRefusal.h"
#include "model/UserActions.h"

#include <string_view>
#include <vector>

namespace zemtrio {

// The views' way to the model's user actions that decide by the model's state (a toggle, the next style, the last
// step): the table's, so that the decision is made once for the window and for model sessions. One the model
// refuses (an entry gone since the view showed it) does nothing. Main thread.
inline void performUserAction(AppModel& model, std::string_view name,
                              const std::vector<UserActionArgument>& arguments = {}) {
  const UserAction* action = UserActions::find(name);
  if (action == nullptr) return;
  try {
    UserActions::perform(model, *action, arguments);
  } catch (const UserActionRefusal&) {
  }
}

} // namespace zemtrio
