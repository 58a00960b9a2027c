// Where --out writes: regular files replaced atomically, devices and FIFOs written in place, symbolic links
// followed, and the standard output; then runs of the built zemtrio-cli's export-midi against each.

#include "OutputFile.h"

#include "platform/TemporaryDirectory.h"

#include "ShellRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

namespace zemtrio {

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A file that cannot be opened reads as an empty string, so the caller's comparison fails instead
// of an exception being thrown. On a FIFO the open waits for a writer and the read lasts until
// every writer has closed, which lets this double as the reader in the FIFO test.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts the direct entries of a folder, links and FIFOs included. The tests use it to show that a
// write leaves no extra file beside its target.
std::size_t entryCount(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Returns void because ASSERT_EQ needs that. A failed assertion leaves this helper, not the test
// that called it.
void makeFifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }

} // namespace

TEST(OutputFile, ARegularFileOrANewPathIsReplacedWhole) {
  const TemporaryDirectory folder;
  const fs::path out = folder.path() / "out.mid";
  // The first text has 17 bytes and the second 6, so overwriting without truncation would leave a
  // tail that the comparison below catches.
  EXPECT_EQ(OutputFile::write(out.string(), bytes("first, and longer")), OutputFile::Destination::file);
  EXPECT_EQ(OutputFile::write(out.string(), bytes("second")), OutputFile::Destination::file);
  EXPECT_EQ(readText(out), "second");
  EXPECT_EQ(entryCount(folder.path()), 1u);
  // A missing parent folder is an error and is not created. A folder given as the target is
  // refused too, and must still be a folder afterwards.
  EXPECT_THROW(OutputFile::write((folder.path() / "missing" / "x.mid").string(), bytes("x")), std::runtime_error);
  EXPECT_THROW(OutputFile::write(folder.path().string(), bytes("x")), std::runtime_error);
  EXPECT_TRUE(fs::is_directory(folder.path()));
}

// The link stays a link; what it leads to (through a chain, relative or absolute) gets the bytes, and a link to
// nothing yet creates its target.
TEST(OutputFile, ASymbolicLinkIsFollowedToWhatItNames) {
  const TemporaryDirectory folder;
  fs::create_directories(folder.path() / "real");
  std::ofstream(folder.path() / "real" / "song.mid") << "old";
  // A relative link target is resolved from the folder that holds the link, not from the working
  // directory. The second link is absolute, so one write passes through both kinds.
  fs::create_symlink("real/song.mid", folder.path() / "first");
  fs::create_symlink(folder.path() / "first", folder.path() / "second");
  OutputFile::write((folder.path() / "second").string(), bytes("new"));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "first"));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "second"));
  EXPECT_EQ(readText(folder.path() / "real" / "song.mid"), "new");
  // The folder to watch for leftovers is the one holding the real file, not the one holding the
  // links.
  EXPECT_EQ(entryCount(folder.path() / "real"), 1u);

  fs::create_symlink("real/later.mid", folder.path() / "dangling");
  OutputFile::write((folder.path() / "dangling").string(), bytes("made"));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "dangling"));
  EXPECT_EQ(readText(folder.path() / "real" / "later.mid"), "made");
}

// A device stays the device: /dev/null behind a link, and (as root) a node of our own like it.
TEST(OutputFile, ADeviceIsWrittenInPlace) {
  const TemporaryDirectory folder;
  fs::create_symlink("/dev/null", folder.path() / "null");
  // A device is reported as Destination::file as well, the same value a regular file gives.
  EXPECT_EQ(OutputFile::write((folder.path() / "null").string(), bytes("MThd")), OutputFile::Destination::file);
  EXPECT_TRUE(fs::is_symlink(folder.path() / "null"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(entryCount(folder.path()), 1u);

  const fs::path node = folder.path() / "node";
  // Major 1, minor 3 is the null device on Linux. The skip comes after the checks on the link, so
  // those still run without root.
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "making a device needs root";
  OutputFile::write(node.string(), bytes("MThd"));
  EXPECT_TRUE(fs::is_character_file(node));
  // The two entries are the link and the node.
  EXPECT_EQ(entryCount(folder.path()), 2u);
}

TEST(OutputFile, AFifoIsWrittenInPlaceForItsReader) {
  const TemporaryDirectory folder;
  const fs::path fifo = folder.path() / "pipe";
  makeFifo(fifo);
  // The reader has to be on its own thread before the write starts. With a deferred launch it
  // would first run at get(), after a write that is itself waiting for a reader.
  auto reader = std::async(std::launch::async, [&] { return readText(fifo); });
  const std::string large(1 << 20, 'x'); // more than the pipe holds: the writes wait for the reader
  OutputFile::write(fifo.string(), bytes(large));
  // get() returns once readText sees the end of the data, so this also needs write to have closed
  // its end of the FIFO.
  EXPECT_EQ(reader.get(), large);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(entryCount(folder.path()), 1u);
}

TEST(OutputFile, AFifoNoOneReadsIsWaitedForOnlySoLong) {
  const TemporaryDirectory folder;
  const fs::path fifo = folder.path() / "pipe";
  makeFifo(fifo);
  fs::create_symlink("pipe", folder.path() / "link");
  try {
    // The last argument limits the wait for a reader. The 50 milliseconds given here appear in the
    // message as 0.05 s, and the FIFO is reached through a link, so the limit must hold after
    // links are followed.
    OutputFile::write((folder.path() / "link").string(), bytes("x"), std::chrono::milliseconds(50));
    FAIL() << "wrote to a FIFO no one reads";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("no program opened the FIFO for reading within 0.05 s"), std::string::npos)
        << error.what();
  }
  // Giving up must not turn the FIFO or the link into a regular file.
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "link"));
}

// "-", /dev/stdout, and a file the shell sent the standard output to: the file goes there, the report to stderr.
TEST(OutputFile, TheStandardOutputIsWrittenWhereItStands) {
  const TemporaryDirectory folder;
  const std::string exportMidi = std::string("'") + ZEMTRIO_CLI_PATH + "' export-midi --bars 1 C";
  for (const char* out : {"-", "/dev/stdout"}) {
    // MThd is the tag that opens a standard MIDI file, so any report text printed ahead of it on
    // the standard output would show up here. The status of a pipeline is that of its last
    // command, head, so the exit code is left to the redirected run below.
    const ShellRun piped = runInShell(exportMidi + " --out " + out + " 2>/dev/null | head -c 4");
    EXPECT_EQ(piped.out, "MThd") << out;
    const fs::path file = folder.path() / "redirected.mid";
    const fs::path errors = folder.path() / "errors.txt";
    // The shell truncates both files on each round, so the second name cannot pass on what the
    // first one wrote.
    const ShellRun redirected =
        runInShell(exportMidi + " --out " + out + " >'" + file.string() + "' 2>'" + errors.string() + "'");
    EXPECT_EQ(redirected.exitCode, 0) << out;
    EXPECT_EQ(readText(file).substr(0, 4), "MThd") << out;
    EXPECT_EQ(readText(errors).substr(0, 6), "wrote ") << out;
  }
}

TEST(OutputFile, ExportMidiKeepsSpecialFilesAndFollowsLinks) {
  const TemporaryDirectory folder;
  const std::string exportMidi = std::string("'") + ZEMTRIO_CLI_PATH + "' export-midi --bars 1 C --out ";
  fs::create_symlink("/dev/null", folder.path() / "null");
  EXPECT_EQ(runInShell(exportMidi + "'" + (folder.path() / "null").string() + "'").exitCode, 0);
  EXPECT_TRUE(fs::is_symlink(folder.path() / "null"));
  EXPECT_EQ(runInShell(exportMidi + "/dev/null").exitCode, 0);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  const fs::path fifo = folder.path() / "pipe";
  makeFifo(fifo);
  // The reader goes to the background first, so that the export finds someone at the other end of
  // the FIFO. The export's own standard output is dropped, leaving head's four bytes as the
  // output, and wait holds the shell until head has printed them.
  const ShellRun fed = runInShell("cat '" + fifo.string() + "' | head -c 4 & " + exportMidi + "'" + fifo.string() +
                                  "' >/dev/null; wait");
  EXPECT_EQ(fed.out, "MThd");
  EXPECT_TRUE(fs::is_fifo(fifo));

  // The old content shows that an existing target is replaced through its link.
  std::ofstream(folder.path() / "target.mid") << "old";
  fs::create_symlink("target.mid", folder.path() / "link.mid");
  EXPECT_EQ(runInShell(exportMidi + "'" + (folder.path() / "link.mid").string() + "'").exitCode, 0);
  EXPECT_TRUE(fs::is_symlink(folder.path() / "link.mid"));
  EXPECT_EQ(readText(folder.path() / "target.mid").substr(0, 4), "MThd");
}

} // namespace zemtrio
