// Runs of the built zemtrio-cli with arguments or input it refuses: a usage error (exit 2) that says why.

#include "platform/TemporaryDirectory.h"

#include "ShellRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemtrio {

namespace {

// What the command printed on stderr, and its exit code.
ShellRun runForErrors(const std::string& arguments) {
  return runInShell(std::string("'") + ZEMTRIO_CLI_PATH + "' " + arguments + " 2>&1 >/dev/null");
}

} // namespace

// The sequencer plays 50-220 bpm; a tempo outside it is refused rather than played at the nearer end.
TEST(Usage, PlaybackTempoOutsideWhatPlaysIsRefused) {
  const TemporaryDirectory folder;
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "'" + std::string.
  std::string out = "'";
  out += (folder.path() / "out").string();
  for (const std::string& arguments : std::vector<std::string>{
           std::string("export-midi --bpm 1000 --out ") + out + ".mid' C",
           std::string("export-midi --bpm 49.9 --out ") + out + ".mid' C",
           std::string("render --bpm 20 --out ") + out + ".wav' C", std::string("play --bpm 221 C")}) {
    const ShellRun run = runForErrors(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments;
    EXPECT_NE(run.out.find("--bpm must be a tempo from 50 to 220"), std::string::npos) << run.out;
  }
  EXPECT_EQ(runForErrors(std::string("export-midi --bpm 50 --bars 1 --out ") + out + ".mid' C").exitCode, 0);
  EXPECT_EQ(runForErrors(std::string("export-midi --bpm 220 --bars 1 --out ") + out + ".mid' C").exitCode, 0);
}

TEST(Usage, AFolderToAnalyzeIsUnreadableInput) {
  const TemporaryDirectory folder;
  const ShellRun run = runForErrors("analyze '" + folder.path().string() + "'");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out.rfind("zemtrio-cli: ", 0), 0u) << run.out;
  EXPECT_EQ(run.out.find("basic_filebuf"), std::string::npos) << run.out;
}

} // namespace zemtrio
