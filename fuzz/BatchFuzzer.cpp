// Any bytes as the input of zemtrio-cli batch, with every op: each line that is not blank gets exactly one answer,
// {"ok": true, "result": R} or {"ok": false, "error": text}, and no line ends the batch. Error texts stay short:
// they name the problem and never echo what was sent.

#include "Batch.h"
#include "Groups.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace zemtrio {

namespace {

constexpr std::size_t longestError = 400;

std::size_t requestLines(const std::string& input) {
  std::size_t count = 0;
  std::istringstream lines(input);
  for (std::string line; std::getline(lines, line);)
    if (line.find_first_not_of(" \t\r") != std::string::npos) ++count;
  return count;
}

// Results can be large (millions of samples): their lines are checked by shape, errors are read whole. The writer
// sorts keys, so a result reads {"ok":true,"result":...} and an error {"error":...,"ok":false}.
void checkAnswer(const std::string& line) {
  if (line.starts_with("{\"ok\":true,\"result\":") && line.ends_with("}")) return;
  const auto answer = nlohmann::json::parse(line, nullptr, false);
  if (!answer.is_object() || answer.size() != 2 || !answer.contains("ok") || answer["ok"] != false) std::abort();
  const auto error = answer.find("error");
  if (error == answer.end() || !error->is_string() || error->get_ref<const std::string&>().size() > longestError)
    std::abort();
}

} // namespace

} // namespace zemtrio

using namespace zemtrio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const BatchOpTable ops = allBatchOps();
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::istringstream in(input);
  std::ostringstream out;
  runBatch(ops, in, out);
  std::size_t answers = 0;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line); ++answers) checkAnswer(line);
  if (answers != requestLines(input)) std::abort();
  return 0;
}
