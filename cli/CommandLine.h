#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zemtrio {

// Arguments of one people command: flags may stand anywhere on the line.
class CommandLine {
public:
  // valueFlags take the next argument as their value ("--key C"); every other "--x" is a switch.
  CommandLine(const std::vector<std::string>& args, const std::set<std::string>& valueFlags,
              const std::set<std::string>& switches);

  const std::vector<std::string>& positional() const { return positional_; }
  bool has(const std::string& flag) const;
  std::optional<std::string> value(const std::string& flag) const;
  std::string required(const std::string& flag) const;
  int intValue(const std::string& flag, int fallback) const;

private:
  std::vector<std::string> positional_;
  std::map<std::string, std::string> values_;
  std::set<std::string> switches_;
};

// Whole-number argument; throws UsageError naming what was expected.
int parseInt(const std::string& text, const std::string& what);

} // namespace zemtrio
