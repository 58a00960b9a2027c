#pragma once

#include "model/AppModel.h"

#include <nlohmann/json.hpp>

#include <string>

namespace zemtrio {

// The user actions of the model (UserActions) by name, with their arguments in JSON form: enumerations as raw
// texts, records in their stored forms, the settings as changes to the current ones, a library template by its id,
// an entry of a list (a saved record, a step, a layer) by its id or by its position in its list.
namespace ModelOperations {

// Calls the action `name` with `arguments` (a list, or null for none); a missing trailing argument reads as null,
// which only optional ones accept. Every argument is read and checked before the model is called. Throws
// DecodingError for an unknown name or an argument JSON cannot give, UserActionRefusal for one the action refuses.
// Main thread (the model's).
void perform(AppModel& model, const std::string& name, const nlohmann::json& arguments);

} // namespace ModelOperations

} // namespace zemtrio
