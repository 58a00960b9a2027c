/*
 * Exercises AtomicFile::write on real folders: a target gets its new content whole or keeps the
 * old one. Content is given either as bytes or by a producer that appends pieces. The tests work
 * in temporary folders, and counting the entries afterwards shows whether a temporary file was
 * left behind.
 */
#include "store/AtomicFile.h"

#include "StoreTestSupport.h"
#include "platform/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemtrio {

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The iterator also lists names that begin with a dot, so a leftover temporary file would be
// counted. Subfolders count as one entry and are not entered.
std::size_t entryCount(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

TEST(AtomicFile, CreatesAndReplacesWithoutLeavingTemporaryFiles) {
  const TemporaryDirectory folder;
  const fs::path path = folder.path() / "settings.json";
  // Longer than the text that follows, so a tail of the old content would show if the file were
  // only written over.
  AtomicFile::write(path, bytes("first, and longer"));
  EXPECT_EQ(StoreTestSupport::readText(path), "first, and longer");
  AtomicFile::write(path, bytes("second"));
  EXPECT_EQ(StoreTestSupport::readText(path), "second");
  // Empty content still leaves a file, of length zero, and so the count below stays at one.
  AtomicFile::write(path, bytes(""));
  EXPECT_EQ(StoreTestSupport::readText(path), "");
  EXPECT_EQ(entryCount(folder.path()), 1u);
}

TEST(AtomicFile, AFailedWriteKeepsNothingAndThrows) {
  const TemporaryDirectory folder;
  // write does not create missing parent folders.
  EXPECT_THROW(AtomicFile::write(folder.path() / "missing" / "x.json", bytes("x")), fs::filesystem_error);
  // Renaming onto a folder fails after the data is written: the temporary file goes, the folder stays.
  fs::create_directories(folder.path() / "taken" / "inside");
  EXPECT_THROW(AtomicFile::write(folder.path() / "taken", bytes("x")), fs::filesystem_error);
  EXPECT_TRUE(fs::is_directory(folder.path() / "taken" / "inside"));
  // The one entry is "taken": the folder "missing" was not created on the way.
  EXPECT_EQ(entryCount(folder.path()), 1u);
}

TEST(AtomicFile, PiecesAreWrittenInOrderAndAProducerThatFailsLeavesTheOldFile) {
  const TemporaryDirectory folder;
  const fs::path path = folder.path() / "loops.json";
  AtomicFile::write(path, [](const auto& append) {
    // The empty piece adds nothing and does not end the writing.
    for (const char* piece : {"one ", "", "two ", "three"}) append(piece);
  });
  EXPECT_EQ(StoreTestSupport::readText(path), "one two three");
  // A local type, so that the test sees the producer's own exception come through and not one put
  // in its place.
  struct Refused {};
  EXPECT_THROW(AtomicFile::write(path,
                                 [](const auto& append) {
                                   // Part of the new content has been handed over before the
                                   // throw, and still none of it may reach the target.
                                   append("half of a new file");
                                   throw Refused{};
                                 }),
               Refused);
  EXPECT_EQ(StoreTestSupport::readText(path), "one two three");
  EXPECT_EQ(entryCount(folder.path()), 1u);
}

TEST(AtomicFile, LeftoversAreHiddenTemporaryNames) {
  const TemporaryDirectory folder;
  AtomicFile::write(folder.path() / "loops.json", bytes("x"));
  EXPECT_FALSE(AtomicFile::isLeftover("loops.json"));
  // Both marks are needed, the leading dot and the .tmp ending: ".hidden" has only the first and
  // "x.tmp" only the second.
  EXPECT_TRUE(AtomicFile::isLeftover(".loops.json.0A1B2C3D.tmp"));
  EXPECT_FALSE(AtomicFile::isLeftover(".hidden"));
  EXPECT_FALSE(AtomicFile::isLeftover("x.tmp"));
}

} // namespace zemtrio
