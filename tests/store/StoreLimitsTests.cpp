/*
 * Checks the edges of what the store can write as loops: a refused save must reach the caller as a
 * PlatformError in the encoding domain and leave the stored file alone, and a store filled up to
 * the size limit must load back equal. Both tests save something acceptable first, attempt a save
 * that has to throw, then look at what is stored. The shared builders supply the loops and measure
 * their encoded size, so the limit is approached without trial writes.
 */
#include "store/StoreFiles.h"

#include "StoreTestSupport.h"
#include "codec/StoreEncoding.h"
#include "loops/LoopLimits.h"
#include "platform/TemporaryDirectory.h"
#include "platform/runtime/PlatformError.h"
#include "store/StoreError.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace zemtrio {

using namespace StoreTestSupport;
namespace fs = std::filesystem;

// The encoder's refusals reach the store's callers as its encoding error, and the file on disk stays as it was.
TEST(StoreLimits, WhatTheEncoderRefusesIsTheStoresEncodingError) {
  const SavedLoop full = loopOfEvents("Full", LoopLimits::mostEvents);
  SavedLoop notFinite = loop("Broken");
  notFinite.bpm = std::nan("");
  struct Case {
    const char* what;
    std::vector<SavedLoop> loops;
    const char* message;
  };
  // Three copies of a loop with exactly the most events allowed each pass the per-loop limit, so
  // it is their total size that is refused. In the first row the dense loop comes second, after
  // one that could be written.
  const Case cases[] = {
      {"a loop of too many events",
       {loop("Small"), loopOfEvents("Dense", LoopLimits::mostEvents + 1)},
       "A loop holds more than 1000000 MIDI events, the most the store keeps in one loop."},
      {"more events than the largest file holds",
       {full, copied(full), copied(full)},
       "The saved loops would take more than 512 MiB, the most the store keeps; delete or shorten some loops."},
      {"a number that is not finite", {notFinite}, "A number to store is not finite."},
  };
  TemporaryDirectory folder;
  const StoreFiles store(folder.path());
  const std::vector<SavedLoop> before = {loop("Kept")};
  store.saveLoops(before);
  for (const Case& c : cases) {
    try {
      store.saveLoops(c.loops);
      // ADD_FAILURE records the failure without leaving the test, so the load below still runs for
      // this row.
      ADD_FAILURE() << c.what << ": written";
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.domain(), StoreError::encodingDomain) << c.what;
      EXPECT_STREQ(error.what(), c.message) << c.what;
    }
    EXPECT_EQ(store.loadLoops().value, before) << c.what;
  }
}

// The largest store the encoder writes: one loop of the most events a loop holds and as many smaller loops as
// fit. It reads back whole; one more loop is refused, and the file on disk stays as it was.
TEST(StoreLimits, TheLargestStoreTheStoreWritesReadsBackWhole) {
  const SavedLoop densest = loopOfEvents("Densest", LoopLimits::mostEvents);
  const SavedLoop filler = loopOfEvents("Filler", 100'000);
  const std::uintmax_t alone = written({densest}).bytes;
  const std::uintmax_t perFiller = written({densest, filler}).bytes - alone;
  std::vector<SavedLoop> loops = {densest};
  // size is what the file would take with one more filler, so a filler is added only while the sum
  // still fits. perFiller is a measured difference and so includes whatever separates two loops.
  for (std::uintmax_t size = alone + perFiller; size <= StoreEncoding::largestLoopsFileBytes; size += perFiller)
    loops.push_back(copied(filler));

  TemporaryDirectory folder;
  const StoreFiles store(folder.path());
  store.saveLoops(loops);
  const fs::path file = folder.path() / StoreFiles::loopsFile;
  const std::uintmax_t size = fs::file_size(file);
  EXPECT_LE(size, StoreEncoding::largestLoopsFileBytes);
  EXPECT_GT(size + perFiller, StoreEncoding::largestLoopsFileBytes);
  StoreLoad<std::vector<SavedLoop>> loaded = store.loadLoops();
  EXPECT_EQ(loaded.damage, std::nullopt);
  EXPECT_TRUE(loaded.value == loops) << loaded.value.size() << " of " << loops.size() << " loops read back";
  loaded.value.clear();

  struct stat stored {};
  ASSERT_EQ(::stat(file.c_str(), &stored), 0);
  loops.push_back(copied(filler));
  try {
    store.saveLoops(loops);
    ADD_FAILURE() << "a store past the limit was written";
  } catch (const PlatformError& error) {
    EXPECT_EQ(error.domain(), StoreError::encodingDomain);
    EXPECT_NE(std::string(error.what()).find("512 MiB"), std::string::npos) << error.what();
  }
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  // The same inode number shows that no new file was renamed over the old one, which an equal size
  // alone would not.
  EXPECT_EQ(after.st_ino, stored.st_ino);
  EXPECT_EQ(after.st_size, stored.st_size);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
      << "no temporary file is left";
}

} // namespace zemtrio
