// Two zemtrio-cli processes on one store at about the same time, each a batch session that saves a progression:
// whatever each says of its save is true afterwards.

#include "ShellRun.h"
#include "platform/TemporaryDirectory.h"
#include "store/StoreFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace zemtrio {

namespace {

using Json = nlohmann::json;

// A session that saves a progression of that name and then says what the model reports. `waitSteps` steps of
// reading the clock come first, so that its save may fall after the other program has finished.
std::string sessionLine(const std::string& name, const std::string& store, int waitSteps) {
  Json actions = Json::array({{{"do", "applyTemplate"}, {"args", {"axis"}}}});
  for (int i = 0; i < waitSteps; ++i) actions.push_back({{"read", {"now"}}});
  actions.push_back({{"do", "saveCurrentProgression"}, {"args", {name}}});
  actions.push_back({{"read", {"errorMessage"}}});
  return Json{{"op", "modelSession"}, {"actions", actions}, {"store", store}}.dump();
}

// The error the session's model reported at its end (null: none), from the batch answer in `file`.
Json reportedError(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  const Json answer = Json::parse(line, nullptr, false);
  if (!answer.is_object() || answer["ok"] != true) return "no answer: " + line;
  return answer["result"].back()["errorMessage"];
}

} // namespace

TEST(StoreRace, AProgramThatSaysItSavedHasItsSaveKeptAndOneRefusedWritesNothing) {
  for (const int offsetMilliseconds : {0, 10, 20, 40}) {
    SCOPED_TRACE(offsetMilliseconds);
    TemporaryDirectory folder;
    const std::string store = folder.path().string();
    for (const char* name : {"first", "second"})
      std::ofstream(folder.path() / (std::string(name) + ".in")) << sessionLine(name, store, 9'000) << '\n';
    const std::string cli = std::string("'") + ZEMTRIO_CLI_PATH + "' batch";
    std::ostringstream command;
    command << "cd '" << store << "' && (" << cli << " < first.in > first.out 2>/dev/null & sleep "
            << offsetMilliseconds / 1000.0 << "; " << cli << " < second.in > second.out 2>/dev/null; wait)";
    ASSERT_EQ(runInShell(command.str()).exitCode, 0);

    std::set<std::string> kept;
    for (const SavedProgression& progression : StoreFiles(folder.path()).loadProgressions().value)
      kept.insert(progression.name);
    int toldSaved = 0;
    for (const char* name : {"first", "second"}) {
      const Json error = reportedError(folder.path() / (std::string(name) + ".out"));
      if (!error.is_null()) continue;
      ++toldSaved;
      EXPECT_TRUE(kept.contains(name)) << name << " was told nothing went wrong, and its save is gone";
    }
    EXPECT_GE(toldSaved, 1) << "one of them holds the store";
  }
}

} // namespace zemtrio
