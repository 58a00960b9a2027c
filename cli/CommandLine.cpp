/*
 * Sorts a command's arguments in one pass into positionals, flag values and switches, refusing any
 * option it was not told of. The accessors then only look up these results; a number is parsed
 * when the command asks for it, and what is missing or malformed raises UsageError.
 */
#include "CommandLine.h"

#include "UsageError.h"

#include <charconv>

namespace zemtrio {

CommandLine::CommandLine(const std::vector<std::string>& args, const std::set<std::string>& valueFlags,
                         const std::set<std::string>& switches) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "--" and single-dash words such as "-5" count as positional.
    const bool looksLikeFlag = arg.size() > 2 && arg.starts_with("--");
    if (!looksLikeFlag) {
      positional_.push_back(arg);
    } else if (valueFlags.contains(arg)) {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      // The next argument is taken whatever it looks like; a repeated flag keeps its last value.
      values_[arg] = args[++i];
    } else if (switches.contains(arg)) {
      switches_.insert(arg);
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
}

bool CommandLine::has(const std::string& flag) const { return switches_.contains(flag) || values_.contains(flag); }

std::optional<std::string> CommandLine::value(const std::string& flag) const {
  auto found = values_.find(flag);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::string CommandLine::required(const std::string& flag) const {
  auto found = value(flag);
  if (!found) throw UsageError("missing " + flag);
  return *found;
}

int CommandLine::intValue(const std::string& flag, int fallback) const {
  auto found = value(flag);
  return found ? parseInt(*found, flag) : fallback;
}

int parseInt(const std::string& text, const std::string& what) {
  int result = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, result);
  // The whole text must be consumed: "12x", "", "+5" and values beyond int are refused.
  if (error != std::errc() || ptr != end) throw UsageError(what + " must be a whole number, not '" + text + "'");
  return result;
}

} // namespace zemtrio
