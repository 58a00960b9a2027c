#include "Batch.h"

#include "JsonArgs.h"
#include "UntrustedJson.h"
#include "UsageError.h"

#include "codec/JsonCoding.h"

#include <string>

namespace zemtrio {

namespace {

// A longer line is answered with ok:false unread: its parsed form alone could take gigabytes.
constexpr std::size_t maximumLineBytes = 64 * 1024 * 1024;

enum class LineRead { line, tooLong, end };

// std::getline that keeps at most maximumLineBytes of a line; a longer one is consumed to its end and dropped.
LineRead readLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf& input = *in.rdbuf();
  bool tooLong = false;
  for (;;) {
    const int c = input.sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      if (tooLong) return LineRead::tooLong;
      return line.empty() ? LineRead::end : LineRead::line;
    }
    if (c == '\n') return tooLong ? LineRead::tooLong : LineRead::line;
    if (line.size() < maximumLineBytes)
      line.push_back(static_cast<char>(c));
    else
      tooLong = true;
  }
}

nlohmann::json failure(const std::string& message) { return {{"ok", false}, {"error", message}}; }

const BatchOp& opOf(const BatchOpTable& ops, const nlohmann::json& request) {
  auto op = request.find("op");
  if (op == request.end() || !op->is_string()) throw UsageError("missing \"op\"");
  auto found = ops.find(op->get_ref<const std::string&>());
  if (found == ops.end()) throw UsageError("unknown \"op\" (CLI.md lists the ops)");
  return found->second;
}

void refuseUnknownKeys(const BatchOp& op, const nlohmann::json& request) {
  for (const auto& [key, value] : request.items()) {
    if (key == "op" || op.arguments.contains(key)) continue;
    std::string known;
    for (const std::string& argument : op.arguments) known += (known.empty() ? "" : ", ") + argument;
    throw UsageError("unknown key " + JsonCoding::shownKey(key) + " for this op; its keys are " +
                     (known.empty() ? "none" : known));
  }
}

nlohmann::json answer(const BatchOpTable& ops, const std::string& line) {
  try {
    const nlohmann::json request = UntrustedJson::parse(line, "the request line");
    if (!request.is_object()) throw UsageError("a request must be a JSON object");
    const BatchOp& op = opOf(ops, request);
    refuseUnknownKeys(op, request);
    // Moved in, not through an initializer list (which would deep-copy the result).
    nlohmann::json response = nlohmann::json::object();
    response["ok"] = true;
    response["result"] = op.run(request);
    return response;
  } catch (const std::exception& error) {
    return failure(error.what());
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
  for (LineRead read = readLine(in, line); read != LineRead::end && out; read = readLine(in, line)) {
    if (read == LineRead::line && line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const nlohmann::json response =
        read == LineRead::tooLong
            ? failure("a request line holds at most " + std::to_string(maximumLineBytes) + " bytes; split the request")
            : answer(ops, line);
    out << response.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flush whenever the caller may be waiting for this answer before sending more.
    if (!moreInputBuffered(in)) out.flush();
  }
  out.flush();
}

} // namespace zemtrio
