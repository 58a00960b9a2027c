#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zemtrio {

// One people command: its usage line, what it does in a sentence, and what it runs; returns the exit code.
struct Command {
  std::string usage;
  std::string summary;
  std::function<int(const std::vector<std::string>& args)> run;
};

using CommandTable = std::map<std::string, Command>;

} // namespace zemtrio
