// Runs of the built zemtrio-cli on inputs that never end or hold more than a loop may: each is refused as
// unreadable input after a bounded read, and nothing is written to the store.

#include "ShellRun.h"
#include "loops/LoopLimits.h"
#include "midi/MIDITrackWriter.h"
#include "midi/StandardMIDIFile.h"
#include "platform/TemporaryDirectory.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zemtrio {

namespace fs = std::filesystem;

namespace {

struct BoundsRun {
  int exitCode = -1;
  std::string errors;

  // What the command says went wrong (a usage line may follow it).
  std::string firstError() const { return errors.substr(0, errors.find('\n') + 1); }
};

// Runs the command in `folder` (its own store under XDG_DATA_HOME there) while `feeder`, if any, runs beside it;
// standard error is captured.
BoundsRun run(const TemporaryDirectory& folder, const std::string& arguments, const std::string& feeder = "") {
  const fs::path errors = folder.path() / "errors.txt";
  const std::string command = "XDG_DATA_HOME='" + folder.path().string() + "/data' timeout 120 '" + ZEMTRIO_CLI_PATH +
                              "' " + arguments + " 2>'" + errors.string() + "'";
  const ShellRun shell = runInShell("cd '" + folder.path().string() + "' && { " + command + " & " +
                                    (feeder.empty() ? "" : feeder + "; ") + "wait $!; }");
  return {shell.exitCode, StoreTestSupport::readText(errors)};
}

// One track of `notes` note-ons and note-offs in turn.
void writeDenseFile(const fs::path& path, std::size_t events) {
  MIDITrackWriter track;
  for (std::size_t i = 0; i < events; ++i) track.message(i, i % 2 ? 0x80 : 0x90, 60, i % 2 ? 0 : 100);
  const std::vector<std::uint8_t> bytes = standardMIDIFile(0, 480, {track.finish(events)});
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(InputBounds, AnInputThatNeverEndsIsRefusedAfterABoundedRead) {
  TemporaryDirectory folder;
  fs::create_directory(folder.path() / "folder");
  struct Case {
    const char* what;
    const char* arguments;
    const char* feeder;
    const char* message;
  };
  const Case cases[] = {
      {"a device", "analyze /dev/zero", "", "zemtrio-cli: /dev/zero is larger than 256 MiB\n"},
      {"a pipe fed forever", "analyze fifo", "cat /dev/zero > fifo", "zemtrio-cli: fifo is larger than 256 MiB\n"},
      {"an import from a pipe", "saved import fifo", "cat /dev/zero > fifo",
       "zemtrio-cli: fifo is larger than 256 MiB\n"},
      {"a folder", "analyze folder", "", "zemtrio-cli: cannot read folder: Is a directory\n"},
  };
  for (const Case& c : cases) {
    fs::remove(folder.path() / "fifo");
    ASSERT_EQ(runInShell("mkfifo '" + (folder.path() / "fifo").string() + "'").exitCode, 0);
    const BoundsRun result = run(folder, c.arguments, c.feeder);
    EXPECT_EQ(result.exitCode, 2) << c.what;
    EXPECT_EQ(result.firstError(), c.message) << c.what;
  }
  EXPECT_FALSE(fs::exists(folder.path() / "data" / "Zemtrio" / "loops.json"));
}

TEST(InputBounds, AFileOfMoreEventsThanALoopHoldsIsNeitherAnalysedNorImported) {
  TemporaryDirectory folder;
  writeDenseFile(folder.path() / "dense.mid", LoopLimits::mostEvents + 1);
  for (const char* command : {"analyze dense.mid", "saved import dense.mid"}) {
    const BoundsRun result = run(folder, command);
    EXPECT_EQ(result.exitCode, 2) << command;
    EXPECT_EQ(result.firstError(),
              "zemtrio-cli: dense.mid: the file holds more than 1000000 events, the most one loop may hold\n")
        << command;
  }
  EXPECT_FALSE(fs::exists(folder.path() / "data" / "Zemtrio" / "loops.json"));
}

} // namespace zemtrio
