#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zemtrio {

// Reading what `zemtrio-cli devices --json` says.
namespace DevicesJson {

// The endpoints of one owner (a device, or a program), in the order listed.
inline std::vector<nlohmann::json> endpointsOwnedBy(const nlohmann::json& devices, const std::string& owner) {
  std::vector<nlohmann::json> owned;
  for (const nlohmann::json& endpoint : devices.at("endpoints"))
    if (endpoint.at("owner") == owner) owned.push_back(endpoint);
  return owned;
}

} // namespace DevicesJson

} // namespace zemtrio
