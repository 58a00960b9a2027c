#pragma once

#include "headless/HeadlessModel.h"

#include <nlohmann/json.hpp>

#include <string>

namespace zemtrio {

// What a model session can read, by name: the model's observable and derived properties, a few of its looper and
// MIDI service, and the session's clock ("now").
namespace ModelReadings {

// The current value of the property `name`, in its JSON form: records in their stored forms, enumerations as raw
// texts, sets as sorted lists, absent values as null. Throws DecodingError for an unknown name.
// Main thread (the model's).
nlohmann::json read(HeadlessModel& headless, const std::string& name);

} // namespace ModelReadings

} // namespace zemtrio
