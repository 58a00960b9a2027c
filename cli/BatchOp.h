#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <string>
#include <unordered_map>

namespace zemtrio {

// One batch operation: the top-level argument keys it reads (besides "op"), and what it answers for the whole
// request. The batch loop refuses a request with any other key before calling `run`, so that a misspelt key
// is reported instead of silently taking a default. `run` throws UsageError (or nlohmann::json::exception) for a
// request it cannot read.
struct BatchOp {
  std::set<std::string> arguments;
  std::function<nlohmann::json(const nlohmann::json& request)> run;
};

using BatchOpTable = std::unordered_map<std::string, BatchOp>;

} // namespace zemtrio
