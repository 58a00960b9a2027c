#pragma once

#include "model/UserActionParameter.h"

#include <string>
#include <vector>

namespace zemtrio {

class AppModel;
class UserActionArguments;

// One thing a person does to the model (a button, a key, a gesture on the screen): its one name, its parameters,
// and its call on the model, which reads every argument before it changes anything.
struct UserAction {
  std::string name;
  std::vector<UserActionParameter> parameters;
  // Throws UserActionRefusal for an argument it cannot take. Main thread (the model's).
  void (*call)(AppModel& model, const UserActionArguments& arguments) = nullptr;
};

} // namespace zemtrio
