/*
 * Checks that saved loops written piece by piece give the same text as encoding the whole JSON
 * document, in blocks of limited size. The helper text joins the pieces the sink receives, and
 * refusal turns an EncodingError into its message for comparison. Loops over a limit must be
 * refused before the first piece; a value that would not read back is refused by the loop writer
 * and by the document encoder alike.
 */
#include "codec/StoreEncoding.h"

#include "codec/EncodingError.h"
#include "codec/JsonCoding.h"
#include "codec/LoopsFile.h"
#include "loops/LoopLimits.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace zemtrio {

using namespace StoreTestSupport;
using JsonCoding::Json;

namespace {

std::string text(const std::vector<SavedLoop>& loops) {
  std::string result;
  StoreEncoding::writeLoops(loops, [&](std::string_view piece) { result += piece; });
  return result;
}

// Gives the error's message, or a marker when nothing was thrown, so an encoder that accepts a bad
// value shows up as a mismatch. An exception of another type passes through and fails the test.
std::string refusal(const std::function<void()>& encode) {
  try {
    encode();
  } catch (const EncodingError& error) {
    return error.what();
  }
  return "(written)";
}

} // namespace

TEST(StoreEncoding, EveryShapeOfLoopIsWrittenAsTheWholeDocumentWouldBe) {
  // Quotes and a tab have to be escaped, while the two-byte UTF-8 letter between them has to come
  // through whole.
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
  // The optional is set but its list is empty, a case apart from stems that are present.
  emptyStems.audioStems = std::vector<AudioStemReference>{};
  const std::vector<std::vector<SavedLoop>> stores = {
      {}, {bare}, {silentLayer}, {withStems, emptyStems}, {bare, silentLayer, withStems, emptyStems, loop("Plain")}};
  for (const std::vector<SavedLoop>& loops : stores)
    EXPECT_EQ(text(loops), StoreEncoding::text(LoopsFile::toJson(loops))) << loops.size() << " loops";
}

TEST(StoreEncoding, TheTextIsTheDocumentIndentedByTwo) {
  const Json value = {{"b", {1, 2.5, nullptr}},
                      {"a", {{"nested", Json::object()}, {"list", Json::array()}}},
                      {"text", "line\nbreak \"quoted\" \xC3\xA9"}};
  EXPECT_EQ(StoreEncoding::text(value), value.dump(2));
}

TEST(StoreEncoding, ALargeLoopIsHandedOnInBlocksNotWhole) {
  // The lower bound, 30 << 20, is 31,457,280 bytes, about 157 for each of the 200,000 events, yet
  // no single piece may reach 2 MiB.
  const Written large = written({loopOfEvents("Large", 200'000)});
  EXPECT_GT(large.bytes, std::uintmax_t{30} << 20);
  EXPECT_GT(large.pieces, 20u);
  EXPECT_LT(large.largestPiece, std::size_t{2} << 20);
}

TEST(StoreEncoding, WhatTheCountsTellIsRefusedBeforeAnyByte) {
  // This loop is exactly at the limit for one loop, so three of them pass that check and only
  // their total can be refused.
  const SavedLoop full = loopOfEvents("Full", LoopLimits::mostEvents);
  struct Case {
    const char* what;
    std::vector<SavedLoop> loops;
    const char* message;
  };
  const Case cases[] = {
      {"a loop of too many events",
       {loop("Small"), loopOfEvents("Dense", LoopLimits::mostEvents + 1)},
       "A loop holds more than 1000000 MIDI events, the most the store keeps in one loop."},
      {"more events than the largest file holds",
       {full, copied(full), copied(full)},
       "The saved loops would take more than 512 MiB, the most the store keeps; delete or shorten some loops."},
  };
  for (const Case& c : cases) {
    std::size_t pieces = 0;
    EXPECT_EQ(refusal([&] { StoreEncoding::writeLoops(c.loops, [&](std::string_view) { ++pieces; }); }), c.message)
        << c.what;
    EXPECT_EQ(pieces, 0u) << c.what;
  }
}

// nlohmann would write a number that is not finite as null, and text that is not UTF-8 as it is: neither reads back.
TEST(StoreEncoding, ValuesThatWouldNotReadBackAreRefused) {
  for (const double number :
       {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(refusal([&] { StoreEncoding::text(Json{{"bpm", number}}); }), "A number to store is not finite.");
    SavedLoop broken = loop("Broken");
    broken.layers.front().events.front().time = number;
    EXPECT_EQ(refusal([&] { text({broken}); }), "A number to store is not finite.");
  }
  // The byte FF never occurs in UTF-8. Had the text been written, the marker would not hold these
  // words and the check would fail.
  EXPECT_NE(refusal([&] {
              StoreEncoding::text(Json{{"name", "Chor\xFFus"}});
            }).find("invalid UTF-8"),
            std::string::npos);
  EXPECT_NE(refusal([&] { text({loop("Chor\xFFus")}); }).find("invalid UTF-8"), std::string::npos);
}

} // namespace zemtrio
