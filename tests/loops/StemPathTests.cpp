/*
 * Checks that StemPath::resolve turns a stored name into a path below the store's root and gives
 * nothing for a name that leads elsewhere. The resolve tests work in temporary folders, and some
 * build real symbolic links there, since a link's target cannot be told from the name alone.
 */
#include "loops/StemPath.h"

#include "platform/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace zemtrio {

namespace fs = std::filesystem;

namespace {

void expectInvalid(const fs::path& root, const std::string& name) {
  EXPECT_EQ(StemPath::resolve(root, name), std::nullopt) << name;
}

} // namespace

TEST(StemPath, NamesInsideTheStoreResolveBelowIt) {
  const TemporaryDirectory root;
  struct Case {
    const char* name;
    const char* resolved;
  };
  const Case cases[] = {{"Loops/A/B.m4a", "Loops/A/B.m4a"},
                        {"Loops/A/../A/B.m4a", "Loops/A/B.m4a"},
                        {"./Loops//A/B.m4a", "Loops/A/B.m4a"},
                        {"Loops/missing/file.m4a", "Loops/missing/file.m4a"}};
  // The folders named here are not created: a name resolves whether or not its file exists.
  for (const Case& c : cases) EXPECT_EQ(StemPath::resolve(root.path(), c.name), root.path() / c.resolved) << c.name;
}

TEST(StemPath, NamesLeadingOutsideAreRefused) {
  const TemporaryDirectory root;
  // Names that come back to the root itself, such as Loops/.., are refused too.
  for (const char* name : {"../x.m4a", "Loops/../../x.m4a", "Loops/A/../../../etc/passwd", "/etc/passwd", "", ".",
                           "Loops/..", "..", "Loops/A/../.."})
    expectInvalid(root.path(), name);
  // The length is given so that the zero byte stays in the name; without it the string would stop
  // at Loops/A.
  expectInvalid(root.path(), std::string("Loops/A\0/../../x.m4a", 20));
}

TEST(StemPath, ARootGivenWithDotsIsStandardisedFirst) {
  const TemporaryDirectory folder;
  fs::create_directories(folder.path() / "store");
  const fs::path root = folder.path() / "other" / ".." / "store";
  EXPECT_EQ(StemPath::resolve(root, "Loops/A/B.m4a"), folder.path() / "store/Loops/A/B.m4a");
  // store2 starts with the same letters as store, so comparing the paths as plain text would let
  // it pass.
  expectInvalid(root, "../store2/x.m4a");
}

TEST(StemPath, SymbolicLinksPointingOutOfTheStoreAreRefused) {
  const TemporaryDirectory folder;
  const fs::path root = folder.path() / "store";
  fs::create_directories(root / "Loops");
  fs::create_directories(folder.path() / "outside");
  fs::create_directory_symlink(folder.path() / "outside", root / "Loops" / "escape");
  fs::create_directory_symlink(root / "Loops", root / "Inner");
  expectInvalid(root, "Loops/escape/x.m4a");
  // A link that stays inside the store is allowed, and the result keeps the link's name, not its
  // target.
  EXPECT_EQ(StemPath::resolve(root, "Inner/x.m4a"), root / "Inner/x.m4a");
}

TEST(StemPath, ARootReachedThroughALinkStillWorks) {
  const TemporaryDirectory folder;
  fs::create_directories(folder.path() / "real");
  fs::create_directory_symlink(folder.path() / "real", folder.path() / "link");
  EXPECT_EQ(StemPath::resolve(folder.path() / "link", "Loops/A/B.m4a"), folder.path() / "link/Loops/A/B.m4a");
}

TEST(StemPath, RelativeNameOfALayer) { EXPECT_EQ(StemPath::relativeFilename("L", "M"), "Loops/L/M.m4a"); }

} // namespace zemtrio
