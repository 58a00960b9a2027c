#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <unordered_map>

// One batch operation: the whole request object in, the result value out.
// Throws UsageError (or nlohmann::json::exception) for a request it cannot read.
using BatchOp = std::function<nlohmann::json(const nlohmann::json& request)>;
using BatchOpTable = std::unordered_map<std::string, BatchOp>;
