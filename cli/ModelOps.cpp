// The batch operation of the "The application model, headless" table of CLI.md: a session of steps on the whole
// model over the simulated backend and the virtual clock.

#include "AnswerBudget.h"
#include "Groups.h"
#include "JsonArgs.h"
#include "UsageError.h"

#include "headless/HeadlessModel.h"
#include "headless/ModelSession.h"
#include "store/FileStamp.h"
#include "store/StoreFiles.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

// Refused before the model is built: a session is replayed step by step, and each step may write the store.
constexpr std::size_t mostSteps = 10'000;
// About what the other ops allow as records, counted in single values (a progression step is about five).
constexpr std::size_t mostAnswerValues = 10 * AnswerBudget::records;
// The work a session may make its store do: each save writes a whole file, so that a few steps on a large store
// (a duplicate of a loop, say) write a great deal.
constexpr std::int64_t mostBytesWritten = std::int64_t{1} << 30;

using StoreStamps = std::array<std::optional<FileStamp>, 3>;

StoreStamps stampsOf(const std::filesystem::path& root) {
  StoreStamps stamps;
  const std::array<const char*, 3> files{StoreFiles::settingsFile, StoreFiles::progressionsFile, StoreFiles::loopsFile};
  for (std::size_t i = 0; i < files.size(); ++i) stamps[i] = FileStamp::of(root / files[i]);
  return stamps;
}

// The bytes of the store's files written between two looks at them.
std::int64_t bytesWritten(const StoreStamps& before, const StoreStamps& after) {
  std::int64_t bytes = 0;
  for (std::size_t i = 0; i < after.size(); ++i)
    if (after[i] && after[i] != before[i]) bytes += after[i]->size;
  return bytes;
}

std::optional<std::filesystem::path> storeFolder(const Json& request) {
  const std::optional<std::string> folder = JsonArgs::optionalText(request, "store");
  if (!folder) return std::nullopt;
  std::error_code error;
  if (!std::filesystem::is_directory(*folder, error))
    throw UsageError("\"store\" must name an existing folder (or be null for a new empty one)");
  return *folder;
}

// Every value of the entry: each object, list, text, number, boolean and null.
std::size_t valueCount(const Json& value) {
  std::size_t count = 1;
  if (value.is_structured())
    for (const Json& element : value) count += valueCount(element);
  return count;
}

Json modelSession(const Json& request) {
  const Json::array_t& steps = JsonArgs::list(request, "actions").get_ref<const Json::array_t&>();
  if (steps.size() > mostSteps)
    throw UsageError("\"actions\" holds at most " + std::to_string(mostSteps) + " steps; split the session");
  HeadlessModel::Options options;
  options.storeFolder = storeFolder(request);
  HeadlessModel headless(options);
  ModelSession session(headless);
  AnswerBudget budget(mostAnswerValues, "values");
  StoreStamps stamps = stampsOf(headless.storeFolder());
  std::int64_t written = 0;
  Json entries = Json::array();
  for (const Json& step : steps) {
    Json entry = session.run(step);
    budget.spend(valueCount(entry));
    const StoreStamps now = stampsOf(headless.storeFolder());
    written += bytesWritten(stamps, now);
    stamps = now;
    if (written > mostBytesWritten)
      throw UsageError("the session wrote more than " + std::to_string(mostBytesWritten >> 20) +
                       " MiB to its store, the most one request may; split the session");
    entries.push_back(std::move(entry));
  }
  return entries;
}

} // namespace

void addModelOps(BatchOpTable& ops) { ops["modelSession"] = {{"actions", "store"}, modelSession}; }

} // namespace zemtrio
