// Runs of the built zemtrio-cli whose standard output cannot be written (a full disk).

#include "ShellRun.h"

#include <gtest/gtest.h>

#include <string>

namespace zemtrio {

namespace {

// Runs the binary with its standard output on /dev/full and `input` on its standard input; what is captured is
// its standard error.
ShellRun runIntoFullDisk(const std::string& arguments, const std::string& input = "") {
  return runInShell("printf '%s' '" + input + "' | '" + ZEMTRIO_CLI_PATH + "' " + arguments + " 2>&1 >/dev/full");
}

} // namespace

TEST(CommandOutput, OutputThatCannotBeWrittenIsAFailureWithAMessage) {
  for (const char* arguments : {"templates", "template axis --key G", "chord 60 64 67", "chord --json 60 64 67",
                                "key Am F C G", "transpose --by 2 C", "--help"}) {
    const ShellRun run = runIntoFullDisk(arguments);
    EXPECT_EQ(run.exitCode, 1) << arguments;
    EXPECT_EQ(run.out, "zemtrio-cli: cannot write to standard output (a full disk or a closed pipe?)\n") << arguments;
  }
  const ShellRun batch = runIntoFullDisk("batch", "{\"op\": \"library\"}\n{\"op\": \"random\", \"seed\": 1, "
                                                  "\"count\": 3}\n");
  EXPECT_EQ(batch.exitCode, 1);
  EXPECT_NE(batch.out.find("cannot write to standard output"), std::string::npos) << batch.out;
}

TEST(CommandOutput, BadUsageKeepsItsExitCodeWhenTheOutputFailsToo) {
  EXPECT_EQ(runIntoFullDisk("chord H4 E4").exitCode, 2);
}

} // namespace zemtrio
