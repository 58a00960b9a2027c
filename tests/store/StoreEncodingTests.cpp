/*
 * Checks that StoreEncoding writes the loops file piece by piece with the same bytes as encoding
 * the whole document at once, and that it keeps to the limits on events in a loop and bytes in a
 * file. Helpers build loops of a chosen event count and run writeLoops into a sink that counts or
 * joins the pieces. The limit tests also save through StoreFiles in a temporary folder, to see
 * that a refused save leaves the earlier content as it was.
 */
#include "store/StoreEncoding.h"

#include "StoreTestSupport.h"
#include "loops/LoopJson.h"
#include "loops/LoopLimits.h"
#include "platform/TemporaryDirectory.h"
#include "platform/runtime/PlatformError.h"
#include "store/StoreError.h"
#include "store/StoreFiles.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zemtrio {

using namespace StoreTestSupport;
namespace fs = std::filesystem;

namespace {

// A loop of `count` events in one layer; copies of it (copied()) encode to the same number of bytes.
SavedLoop loopOfEvents(const std::string& name, std::size_t count) {
  SavedLoop result = loop(name);
  // Events are 1 ms apart, so the last of 200'000 is at 199.999 s, and the duration of 201 s takes
  // it in with a second to spare.
  result.duration = static_cast<double>(count) * 0.001 + 1;
  result.layers.resize(1);
  std::vector<TimedMIDIEvent>& events = result.layers.front().events;
  events.clear();
  events.reserve(count);
  // Even indexes start note 60 and odd ones end it; an odd count leaves the last note open.
  for (std::size_t i = 0; i < count; ++i)
    events.push_back(event(static_cast<double>(i) * 0.001, i % 2 ? 0x80 : 0x90, 60, i % 2 ? 0 : 100));
  return result;
}

// New ids for the loop, its layers, events and chord segments, so that copies can stand in one
// store. The text of a UUID has a fixed length, which keeps the encoded size equal.
SavedLoop copied(const SavedLoop& original) {
  SavedLoop copy = original;
  copy.id = Uuid::random();
  for (LoopLayer& layer : copy.layers) {
    layer.id = Uuid::random();
    for (TimedMIDIEvent& each : layer.events) each.id = Uuid::random();
  }
  for (AnalyzedChordSegment& segment : copy.chordSegments) segment.id = Uuid::random();
  return copy;
}

struct Written {
  std::uintmax_t bytes = 0;
  std::size_t pieces = 0;
  std::size_t largestPiece = 0;
};

// Adds up sizes and lets the pieces go, so a very large file can be measured without being held in
// memory.
Written written(const std::vector<SavedLoop>& loops) {
  Written result;
  StoreEncoding::writeLoops(loops, [&](std::string_view piece) {
    result.bytes += piece.size();
    ++result.pieces;
    result.largestPiece = std::max(result.largestPiece, piece.size());
  });
  return result;
}

std::string text(const std::vector<SavedLoop>& loops) {
  std::string result;
  StoreEncoding::writeLoops(loops, [&](std::string_view piece) { result += piece; });
  return result;
}

} // namespace

TEST(StoreEncoding, EveryShapeOfLoopIsWrittenAsTheWholeDocumentWouldBe) {
  SavedLoop bare = loop("Bare \"quoted\" \xC3\xA9\t");
  bare.layers.clear();
  bare.chordSegments.clear();
  bare.key.reset();
  SavedLoop silentLayer = loop("Silent layer");
  silentLayer.layers.front().events.clear();
  SavedLoop withStems = loop("Stems");
  withStems.audioStems = std::vector<AudioStemReference>{stem(withStems, withStems.layers.front())};
  withStems.associatedProgressionID = Uuid::random();
  withStems.playbackSource = LoopPlaybackSource::audio;
  SavedLoop emptyStems = loop("No stems");
  emptyStems.audioStems = std::vector<AudioStemReference>{};
  // No loop, one, and several, so that the separators between loops are compared as well.
  const std::vector<std::vector<SavedLoop>> stores = {
      {}, {bare}, {silentLayer}, {withStems, emptyStems}, {bare, silentLayer, withStems, emptyStems, loop("Plain")}};
  for (const std::vector<SavedLoop>& loops : stores)
    EXPECT_EQ(text(loops), StoreEncoding::text(LoopJson::envelopeToJson(loops))) << loops.size() << " loops";
}

TEST(StoreEncoding, ALargeLoopIsHandedOnInBlocksNotWhole) {
  const Written large = written({loopOfEvents("Large", 200'000)});
  // 30 MiB over 200'000 events is about 157 bytes an event, and the pieces must stay below 2 MiB
  // however large the loop.
  EXPECT_GT(large.bytes, std::uintmax_t{30} << 20);
  EXPECT_GT(large.pieces, 20u);
  EXPECT_LT(large.largestPiece, std::size_t{2} << 20);
}

TEST(StoreEncoding, WhatTheCountsTellIsRefusedBeforeAnyByte) {
  const SavedLoop full = loopOfEvents("Full", LoopLimits::mostEvents);
  struct Case {
    const char* what;
    std::vector<SavedLoop> loops;
    const char* message;
  };
  // The first case puts a small loop ahead of the dense one, so the counts of all loops must be
  // checked before the first piece goes out. In the second no loop is over its own limit, but the
  // three together are over the file's.
  const Case cases[] = {
      {"a loop of too many events",
       {loop("Small"), loopOfEvents("Dense", LoopLimits::mostEvents + 1)},
       "A loop holds more than 1000000 MIDI events, the most the store keeps in one loop."},
      {"more events than the largest file holds",
       {full, copied(full), copied(full)},
       "The saved loops would take more than 512 MiB, the most the store keeps; delete or shorten some loops."},
  };
  TemporaryDirectory folder;
  const StoreFiles store(folder.path());
  const std::vector<SavedLoop> before = {loop("Kept")};
  store.saveLoops(before);
  for (const Case& c : cases) {
    std::size_t pieces = 0;
    try {
      StoreEncoding::writeLoops(c.loops, [&](std::string_view) { ++pieces; });
      ADD_FAILURE() << c.what << ": written";
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.domain(), StoreError::encodingDomain) << c.what;
      EXPECT_STREQ(error.what(), c.message) << c.what;
    }
    EXPECT_EQ(pieces, 0u) << c.what;
    EXPECT_THROW(store.saveLoops(c.loops), PlatformError) << c.what;
    EXPECT_EQ(store.loadLoops().value, before) << c.what;
  }
}

// The largest store the encoder writes: one loop of the most events a loop holds and as many smaller loops as
// fit. It reads back whole; one more loop is refused, and the file on disk stays as it was.
TEST(StoreEncoding, TheLargestStoreTheStoreWritesReadsBackWhole) {
  const SavedLoop densest = loopOfEvents("Densest", LoopLimits::mostEvents);
  const SavedLoop filler = loopOfEvents("Filler", 100'000);
  const std::uintmax_t alone = written({densest}).bytes;
  const std::uintmax_t perFiller = written({densest, filler}).bytes - alone;
  std::vector<SavedLoop> loops = {densest};
  // size is what the file would take with one more filler, so a loop is added while it still fits.
  // With made-up sizes, limit 100, alone 60 and perFiller 15: 75 and 90 fit, 105 does not, which
  // leaves two fillers and 90 bytes. The check after the save holds too, as 90 + 15 is over 100.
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
  // Compared inside EXPECT_TRUE so that a failure prints the counts and not millions of events.
  EXPECT_TRUE(loaded.value == loops) << loaded.value.size() << " of " << loops.size() << " loops read back";
  loaded.value.clear();

  // A write that replaces the file renames a new one over it, which would show as another inode;
  // the same inode and size mean that the old file is still in place.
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
  EXPECT_EQ(after.st_ino, stored.st_ino);
  EXPECT_EQ(after.st_size, stored.st_size);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
      << "no temporary file is left";
}

} // namespace zemtrio
