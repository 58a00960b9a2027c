#include "Batch.h"
#include "UsageError.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::vector<nlohmann::json> runLines(const std::string& input) {
  BatchOpTable ops;
  ops["echo"] = [](const nlohmann::json& request) { return request.at("value"); };
  ops["fail"] = [](const nlohmann::json&) -> nlohmann::json { throw UsageError("cannot"); };
  std::istringstream in(input);
  std::ostringstream out;
  runBatch(ops, in, out);
  std::vector<nlohmann::json> answers;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) answers.push_back(nlohmann::json::parse(line));
  return answers;
}

} // namespace

TEST(Batch, AnswersEveryLineInOrderAndGoesOnAfterBadLines) {
  const auto answers = runLines("{\"op\":\"echo\",\"value\":1}\n"
                                "not json\n"
                                "[1,2]\n"
                                "{\"value\":1}\n"
                                "{\"op\":\"nope\"}\n"
                                "{\"op\":\"fail\"}\n"
                                "{\"op\":\"echo\"}\n"
                                "{\"op\":\"echo\",\"value\":18446744073709551615}\n");
  ASSERT_EQ(answers.size(), 8u);
  EXPECT_EQ(answers[0], (nlohmann::json{{"ok", true}, {"result", 1}}));
  for (std::size_t i = 1; i <= 6; ++i) {
    EXPECT_EQ(answers[i]["ok"], false) << i;
    EXPECT_TRUE(answers[i]["error"].is_string()) << i;
  }
  EXPECT_EQ(answers[5]["error"], "cannot");
  EXPECT_EQ(answers[7]["result"].get<std::uint64_t>(), 18446744073709551615ULL);
}
