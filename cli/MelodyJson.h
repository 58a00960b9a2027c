#pragma once

#include "progression/MelodyNote.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace zemtrio {

// The generated solo as JSON, a list of notes per bar: the shape of the melody batch op and of melody --json.
nlohmann::json melodyJson(const std::vector<std::vector<MelodyNote>>& bars);

} // namespace zemtrio
