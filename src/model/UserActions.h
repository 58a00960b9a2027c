#pragma once

#include "model/UserAction.h"
#include "model/UserActionArgument.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace zemtrio {

class AppModel;

// Every user action, once: the views' buttons, keys and gestures and the steps of `zemtrio-cli batch`'s model
// sessions call the model through this table, each action by its one name, with its arguments in the model's
// values (enumerations by their raw texts, entries of lists by their ids or positions). Besides the model's own
// operations it holds the actions that decide by the model's state (a toggle, the next style, the last step), so
// that the decision is made once, below every caller.
namespace UserActions {

const std::vector<UserAction>& all();
// Nothing for a name no action has.
const UserAction* find(std::string_view name);

// Refuses more arguments than `action` takes. A caller that reads its arguments by their parameters checks this
// first; perform() checks it too.
void checkArgumentCount(const UserAction& action, std::size_t count);

// Calls `action` with `arguments` (left-out trailing ones read as nothing). Throws UserActionRefusal, before the
// model is changed, for arguments it cannot take. Main thread (the model's).
void perform(AppModel& model, const UserAction& action, const std::vector<UserActionArgument>& arguments);

} // namespace UserActions

} // namespace zemtrio
