#pragma once

#include <string>
#include <vector>

namespace zemtrio {

// Where the sound goes and comes from: the names of the ports our output and input are connected to.
struct AudioRoute {
  std::vector<std::string> outputs;
  std::vector<std::string> inputs;

  // The output names joined with ", "; empty without outputs.
  std::string description() const {
    std::string text;
    for (const std::string& name : outputs) text += (text.empty() ? "" : ", ") + name;
    return text;
  }

  bool operator==(const AudioRoute&) const = default;
};

} // namespace zemtrio
