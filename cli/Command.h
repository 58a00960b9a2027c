#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zemtrio {

// One people command: its usage line, what it does in a sentence, what it runs (returning the exit code), and
// what its help says beyond the sentence.
struct Command {
  std::string usage;
  std::string summary;
  std::function<int(const std::vector<std::string>& args)> run;
  std::string details{};
};

using CommandTable = std::map<std::string, Command>;

} // namespace zemtrio
