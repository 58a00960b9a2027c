// The built zemtrio-cli loads FFmpeg and JACK only through its modules, when a command needs them, and says
// clearly when they cannot be loaded.

#include "ShellRun.h"
#include "platform/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <string>

namespace zemtrio {

namespace {

// Runs the binary with its standard error into its output, its modules and samples under `prefix`.
ShellRun runWithPrefix(const std::string& prefix, const std::string& arguments) {
  return runInShell("ZEMTRIO_PREFIX='" + prefix + "' '" + ZEMTRIO_CLI_PATH + "' " + arguments + " 2>&1");
}

} // namespace

TEST(ModuleLoading, TheProgramItselfNeedsNeitherFFmpegNorJack) {
  const ShellRun needed = runInShell(std::string("readelf -d '") + ZEMTRIO_CLI_PATH + "' | grep NEEDED");
  ASSERT_EQ(needed.exitCode, 0);
  EXPECT_NE(needed.out.find("libstdc++"), std::string::npos) << needed.out;
  for (const char* library : {"libav", "libswresample", "libjack"})
    EXPECT_EQ(needed.out.find(library), std::string::npos) << library << " in\n" << needed.out;
}

TEST(ModuleLoading, WithoutItsModulesTheoryStillWorksAndSoundSaysWhatIsMissing) {
  const TemporaryDirectory empty;
  const ShellRun chord = runWithPrefix(empty.path().string(), "chord C E G");
  EXPECT_EQ(chord.exitCode, 0);
  EXPECT_EQ(chord.out.substr(0, 2), "C\n");

  const ShellRun render =
      runWithPrefix(empty.path().string(), "render --out '" + (empty.path() / "x.wav").string() + "' C");
  EXPECT_EQ(render.exitCode, 1);
  EXPECT_NE(render.out.find("need FFmpeg"), std::string::npos) << render.out;
  EXPECT_NE(render.out.find("zemtrio-ffmpeg.so"), std::string::npos) << render.out;

  const ShellRun devices = runWithPrefix(empty.path().string(), "devices --json");
  EXPECT_EQ(devices.exitCode, 0);
  EXPECT_NE(devices.out.find("Neither PipeWire nor JACK could be loaded (sound is discarded)"), std::string::npos) << devices.out;
}

} // namespace zemtrio
