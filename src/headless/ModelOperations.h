#pragma once

#include "model/AppModel.h"

#include <nlohmann/json.hpp>

#include <string>

namespace zemtrio {

// The operations of the application model, and the buttons of its looper, by name, with their arguments in JSON
// form: enumerations as raw texts, records in their stored forms, a saved record (or a step, or a layer) named by
// its id or by its position in its list.
namespace ModelOperations {

// Calls the operation `name` with `arguments` (a list, or null for none); a missing trailing argument reads as
// null, which only optional ones accept. Every argument is read and checked before the model is called. Throws
// DecodingError for an unknown name or an argument it cannot read.
// Main thread (the model's).
void perform(AppModel& model, const std::string& name, const nlohmann::json& arguments);

} // namespace ModelOperations

} // namespace zemtrio
