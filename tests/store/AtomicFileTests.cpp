/*
 * Checks on a real temporary folder that AtomicFile::write either puts the whole new content at a
 * path or throws and leaves what stood there. The tests go from plain replacement to failed
 * writes, content given in pieces, links and special files, and last to the names by which
 * leftovers are known. Most of them also count the folder's entries, so that a temporary file left
 * beside the target is noticed.
 */
#include "store/AtomicFile.h"

#include "StoreTestSupport.h"
#include "platform/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace zemtrio {

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Counts one level deep, hidden names included, so a leftover with a leading dot raises the count
// too.
std::size_t entryCount(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

TEST(AtomicFile, CreatesAndReplacesWithoutLeavingTemporaryFiles) {
  const TemporaryDirectory folder;
  const fs::path path = folder.path() / "settings.json";
  // From longer to shorter to empty: writing over the old bytes without cutting the file would
  // leave a tail of the first text.
  AtomicFile::write(path, bytes("first, and longer"));
  EXPECT_EQ(StoreTestSupport::readText(path), "first, and longer");
  AtomicFile::write(path, bytes("second"));
  EXPECT_EQ(StoreTestSupport::readText(path), "second");
  AtomicFile::write(path, bytes(""));
  EXPECT_EQ(StoreTestSupport::readText(path), "");
  EXPECT_EQ(entryCount(folder.path()), 1u);
}

TEST(AtomicFile, AFailedWriteKeepsNothingAndThrows) {
  const TemporaryDirectory folder;
  // The parent folder does not exist and write does not create it: the one entry counted at the
  // end is "taken".
  EXPECT_THROW(AtomicFile::write(folder.path() / "missing" / "x.json", bytes("x")), fs::filesystem_error);
  // A folder is never renamed over: nothing is written, the folder stays.
  fs::create_directories(folder.path() / "taken" / "inside");
  EXPECT_THROW(AtomicFile::write(folder.path() / "taken", bytes("x")), fs::filesystem_error);
  EXPECT_TRUE(fs::is_directory(folder.path() / "taken" / "inside"));
  EXPECT_EQ(entryCount(folder.path()), 1u);
}

TEST(AtomicFile, PiecesAreWrittenInOrderAndAProducerThatFailsLeavesTheOldFile) {
  const TemporaryDirectory folder;
  const fs::path path = folder.path() / "loops.json";
  AtomicFile::write(path, [](const auto& append) {
    for (const char* piece : {"one ", "", "two ", "three"}) append(piece);
  });
  EXPECT_EQ(StoreTestSupport::readText(path), "one two three");
  struct Refused {};
  EXPECT_THROW(AtomicFile::write(path,
                                 [](const auto& append) {
                                   // A piece has been handed over before the throw, so the old
                                   // text survives only if new content stays apart until the
                                   // producer has returned. The producer's own exception type
                                   // reaches the caller.
                                   append("half of a new file");
                                   throw Refused{};
                                 }),
               Refused);
  EXPECT_EQ(StoreTestSupport::readText(path), "one two three");
  EXPECT_EQ(entryCount(folder.path()), 1u);
}

// The link stays, and its target is replaced beside itself, where a rename is atomic.
TEST(AtomicFile, ALinkIsFollowedToTheFileItNames) {
  const TemporaryDirectory folder;
  fs::create_directories(folder.path() / "elsewhere");
  StoreTestSupport::writeText(folder.path() / "elsewhere" / "loops.json", "old");
  fs::create_symlink("elsewhere/loops.json", folder.path() / "hop");
  fs::create_symlink("hop", folder.path() / "loops.json");
  AtomicFile::write(folder.path() / "loops.json", bytes("new"));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "loops.json"));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "hop"));
  EXPECT_EQ(StoreTestSupport::readText(folder.path() / "elsewhere" / "loops.json"), "new");
  EXPECT_EQ(entryCount(folder.path() / "elsewhere"), 1u);

  // A link to itself has no file at its end, so following it must stop with an error.
  fs::create_symlink("loop", folder.path() / "loop");
  EXPECT_THROW(AtomicFile::write(folder.path() / "loop", bytes("x")), fs::filesystem_error);
}

// Only a regular file or a new path is renamed over: a FIFO, or a link to a device, stays what it was.
TEST(AtomicFile, WhatIsNotARegularFileIsNeverReplaced) {
  const TemporaryDirectory folder;
  const fs::path fifo = folder.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing normally waits for a reader, and there is none here: the kind of
  // file must be known before such an open, or the test would hang.
  EXPECT_THROW(AtomicFile::write(fifo, bytes("x")), fs::filesystem_error);
  EXPECT_TRUE(fs::is_fifo(fifo));
  fs::create_symlink("/dev/null", folder.path() / "null");
  EXPECT_THROW(AtomicFile::write(folder.path() / "null", bytes("x")), fs::filesystem_error);
  EXPECT_TRUE(fs::is_symlink(folder.path() / "null"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(entryCount(folder.path()), 2u);
}

TEST(AtomicFile, LeftoversAreHiddenTemporaryNames) {
  const TemporaryDirectory folder;
  AtomicFile::write(folder.path() / "loops.json", bytes("x"));
  EXPECT_FALSE(AtomicFile::isLeftover("loops.json"));
  // The name alone decides, as no such file exists here. Both marks are needed: .hidden lacks the
  // .tmp ending, x.tmp the leading dot.
  EXPECT_TRUE(AtomicFile::isLeftover(".loops.json.0A1B2C3D.tmp"));
  EXPECT_FALSE(AtomicFile::isLeftover(".hidden"));
  EXPECT_FALSE(AtomicFile::isLeftover("x.tmp"));
}

} // namespace zemtrio
