#include "Batch.h"

#include "UsageError.h"

#include <string>

namespace {

nlohmann::json answer(const BatchOpTable& ops, const std::string& line) {
  try {
    const nlohmann::json request = nlohmann::json::parse(line);
    if (!request.is_object()) throw UsageError("a request must be a JSON object");
    auto op = request.find("op");
    if (op == request.end() || !op->is_string()) throw UsageError("missing \"op\"");
    auto found = ops.find(op->get_ref<const std::string&>());
    if (found == ops.end()) throw UsageError("unknown op \"" + op->get<std::string>() + "\"");
    return {{"ok", true}, {"result", found->second(request)}};
  } catch (const nlohmann::json::exception& error) {
    return {{"ok", false}, {"error", error.what()}};
  } catch (const std::exception& error) {
    return {{"ok", false}, {"error", error.what()}};
  }
}

bool moreInputBuffered(std::istream& in) { return in.rdbuf()->in_avail() > 0; }

} // namespace

void runBatch(const BatchOpTable& ops, std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    out << answer(ops, line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flush whenever the caller may be waiting for this answer before sending more.
    if (!moreInputBuffered(in)) out.flush();
  }
  out.flush();
}
