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
    // Moved in, not through an initializer list (which would deep-copy the result).
    nlohmann::json response = nlohmann::json::object();
    response["ok"] = true;
    response["result"] = found->second(request);
    return response;
  } catch (const nlohmann::json::exception& error) {
    return {{"ok", false}, {"error", error.what()}};
  } catch (const std::exception& error) {
    return {{"ok", false}, {"error", error.what()}};
  }
}

bool moreInputBuffered(std::istream& in) { return in.rdbuf()->in_avail() > 0; }

} // namespace

void runBatch(const BatchOpTable& ops, std::istream& in, std::ostream& out) {
  // std::cin is tied to std::cout, which would flush (one write call) before every getline; the flush below
  // already happens whenever the caller may be waiting, so untie for the batch and restore afterwards.
  struct Untie {
    std::istream& stream;
    std::ostream* tied;
    ~Untie() { stream.tie(tied); }
  } untie{in, in.tie(nullptr)};
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    out << answer(ops, line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flush whenever the caller may be waiting for this answer before sending more.
    if (!moreInputBuffered(in)) out.flush();
  }
  out.flush();
}
