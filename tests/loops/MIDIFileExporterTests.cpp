/*
 * Pins the bytes the exporter writes for a loop. The tests start from groove(), most of them
 * change one part of it, export it and compare the whole file or a slice of one track chunk found
 * with trackData(). The slice offsets count bytes from the start or end of a chunk, so they depend
 * on the lengths of the names "Groove" and "Base" and on the order of the meta events. Loops that
 * cannot be exported must throw an ExportError with the expected code.
 */
#include "loops/MIDIFileExporter.h"

#include "LoopTestSupport.h"
#include "loops/ExportError.h"

#include <gtest/gtest.h>

#include <string>

namespace zemtrio {

using namespace LoopTestSupport;
using Bytes = std::vector<std::uint8_t>;

namespace {

// One bar of 4/4 at 120. With 480 ticks per quarter note a second is 960 ticks, so the loop is
// 1,920 ticks long and its note lasts from tick 0 to 480. The expected deltas below are worked out
// from these numbers.
SavedLoop groove() {
  SavedLoop loop;
  loop.name = "Groove";
  loop.bpm = 120;
  loop.meter = MusicalMeter::fourFour;
  loop.duration = 2.0;
  loop.layers = {layer({noteOn(0.0, 60, 100), event(0.5, 0x80, 60, 0)})};
  return loop;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes result;
  for (const Bytes& part : parts) result.insert(result.end(), part.begin(), part.end());
  return result;
}

Bytes ascii(const std::string& text) { return {text.begin(), text.end()}; }

// The length is written big-endian and counts only the data, not the eight bytes of tag and length
// before it.
Bytes chunk(const Bytes& data) {
  const auto size = static_cast<std::uint32_t>(data.size());
  return concat({ascii("MTrk"),
                 {static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                  static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)},
                 data});
}

// The data of the n-th track chunk (0 = the conductor).
Bytes trackData(const Bytes& file, std::size_t n) {
  // The first track follows the header chunk: eight bytes of tag and length and six of content.
  std::size_t position = 14;
  for (;;) {
    // at() throws when n is beyond the last track, so a missing track fails the test instead of
    // reading past the file.
    const std::uint32_t size = (std::uint32_t{file.at(position + 4)} << 24) |
                               (std::uint32_t{file.at(position + 5)} << 16) |
                               (std::uint32_t{file.at(position + 6)} << 8) | file.at(position + 7);
    if (n-- == 0)
      return {file.begin() + static_cast<long>(position + 8), file.begin() + static_cast<long>(position + 8 + size)};
    position += 8 + size;
  }
}

} // namespace

TEST(MIDIFileExporter, WritesTheGrooveFileByteForByte) {
  // Format 1, two tracks (conductor and one layer), 0x01E0 = 480 ticks per quarter note.
  const Bytes header = {0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x02, 0x01, 0xE0};
  // Name, tempo (0x07A120 = 500,000 microseconds per quarter note), meter, then the end of track
  // at the loop's end: 0x8F 0x00 is 15 * 128 = 1,920 ticks.
  const Bytes conductor = concat({{0x00, 0xFF, 0x03, 0x06},
                                  ascii("Groove"),
                                  {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
                                  {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08},
                                  {0x8F, 0x00, 0xFF, 0x2F, 0x00}});
  // The note-off comes after 3 * 128 + 96 = 480 ticks, and the end of track 11 * 128 + 32 = 1,440
  // ticks later, so this track also ends at tick 1,920.
  const Bytes base = concat({{0x00, 0xFF, 0x03, 0x04},
                             ascii("Base"),
                             {0x00, 0x90, 0x3C, 0x64},
                             {0x83, 0x60, 0x80, 0x3C, 0x00},
                             {0x8B, 0x20, 0xFF, 0x2F, 0x00}});
  EXPECT_EQ(MIDIFileExporter::data(groove()), concat({header, chunk(conductor), chunk(base)}));
}

TEST(MIDIFileExporter, TimeSignatureFollowsTheMeter) {
  struct Case {
    MusicalMeter meter;
    Bytes signature;
  };
  // The second byte is the denominator as a power of two: 3 stands for 8 and 2 for 4.
  const Case cases[] = {{MusicalMeter::sixEight, {0x06, 0x03, 0x18, 0x08}},
                        {MusicalMeter::threeFour, {0x03, 0x02, 0x18, 0x08}},
                        {MusicalMeter::fourFour, {0x04, 0x02, 0x18, 0x08}}};
  for (const Case& c : cases) {
    SavedLoop loop = groove();
    loop.meter = c.meter;
    const Bytes conductor = trackData(MIDIFileExporter::data(loop), 0);
    // Skips the name event (4 + 6 bytes), the tempo event (7) and the four bytes that open the
    // time signature: 21 in all.
    EXPECT_EQ(Bytes(conductor.begin() + 21, conductor.begin() + 25), c.signature);
  }
}

TEST(MIDIFileExporter, TempoIsTheNearestMicrosecondAndNeverSlowerThanTwenty) {
  struct Case {
    double bpm;
    Bytes tempo;
  };
  // 60,000,000 / 90 = 666,666.67 is rounded to 666,667 = 0x0A2C2B. Tempos of 10 and -3 are both
  // written as 20, which is 3,000,000 = 0x2DC6C0.
  const Case cases[] = {
      {90, {0x0A, 0x2C, 0x2B}}, {120, {0x07, 0xA1, 0x20}}, {10, {0x2D, 0xC6, 0xC0}}, {-3, {0x2D, 0xC6, 0xC0}}};
  for (const Case& c : cases) {
    SavedLoop loop = groove();
    loop.bpm = c.bpm;
    const Bytes conductor = trackData(MIDIFileExporter::data(loop), 0);
    EXPECT_EQ(Bytes(conductor.begin() + 14, conductor.begin() + 17), c.tempo) << c.bpm;
  }
}

TEST(MIDIFileExporter, OneAndTwoDataByteMessages) {
  SavedLoop loop = groove();
  // Program change (0xC0) and channel pressure (0xD0) have one data byte, so their 99 must not
  // appear in the file.
  loop.layers[0].events = {event(0, 0xC0, 5, 99), event(0, 0xD2, 40, 99), event(0, 0xE0, 0, 64),
                           event(0, 0xB0, 64, 127)};
  const Bytes data = trackData(MIDIFileExporter::data(loop), 1);
  const Bytes expected = {0x00, 0xC0, 0x05, 0x00, 0xD2, 0x28, 0x00, 0xE0, 0x00, 0x40, 0x00, 0xB0, 0x40, 0x7F};
  // Cuts off the eight bytes of the name event and the five of the end of track, whose delta takes
  // two bytes.
  EXPECT_EQ(Bytes(data.begin() + 8, data.end() - 5), expected);
}

TEST(MIDIFileExporter, EveryLayerIsATrackMutedOrNot) {
  SavedLoop loop = groove();
  loop.layers.push_back(layer({noteOn(1, 64)}, true, "Overdub 1"));
  loop.layers.push_back(layer({}, false, "Overdub 2"));
  const Bytes file = MIDIFileExporter::data(loop);
  // Bytes 10 and 11 of the header hold the track count: the conductor and three layers.
  EXPECT_EQ(file[10], 0x00);
  EXPECT_EQ(file[11], 0x04);
  EXPECT_EQ(trackData(file, 2), concat({{0x00, 0xFF, 0x03, 0x09},
                                        ascii("Overdub 1"),
                                        {0x87, 0x40, 0x90, 0x40, 0x64},
                                        {0x87, 0x40, 0xFF, 0x2F, 0x00}}));
  // A layer without events ends after the whole loop length.
  EXPECT_EQ(trackData(file, 3), concat({{0x00, 0xFF, 0x03, 0x09}, ascii("Overdub 2"), {0x8F, 0x00, 0xFF, 0x2F, 0x00}}));
}

TEST(MIDIFileExporter, EventsAreWrittenInTimeOrderAndNeverBeforeZero) {
  SavedLoop loop = groove();
  loop.duration = 1.0;
  // At 960 ticks a second these fall on ticks 720, 0 (raised from -192), 240, 720 and 1,440. The
  // two at 720 keep their list order. The last lies beyond the loop's end at 960, so the end of
  // track follows it with delta 0.
  loop.layers[0].events = {noteOn(0.75, 62), noteOn(-0.2, 60), noteOn(0.25, 61), noteOn(0.75, 63), noteOn(1.5, 64)};
  const Bytes data = trackData(MIDIFileExporter::data(loop), 1);
  const Bytes expected = {0x00, 0x90, 60, 100, 0x81, 0x70, 0x90, 61, 100, 0x83, 0x60, 0x90, 62,  100,
                          0x00, 0x90, 63, 100, 0x85, 0x50, 0x90, 64, 100, 0x00, 0xFF, 0x2F, 0x00};
  EXPECT_EQ(Bytes(data.begin() + 8, data.end()), expected);
}

TEST(MIDIFileExporter, LongNamesAndTimesUseLongerQuantities) {
  SavedLoop loop = groove();
  loop.name = std::string(200, 'x');
  loop.duration = 16384.0 / 960; // 16,384 ticks at 120
  const Bytes conductor = trackData(MIDIFileExporter::data(loop), 0);
  // 200 = 1 * 128 + 72 no longer fits seven bits, so the name length takes two bytes, 0x81 0x48.
  EXPECT_EQ(Bytes(conductor.begin(), conductor.begin() + 5), (Bytes{0x00, 0xFF, 0x03, 0x81, 0x48}));
  EXPECT_EQ(Bytes(conductor.end() - 6, conductor.end()), (Bytes{0x81, 0x80, 0x00, 0xFF, 0x2F, 0x00}));
}

TEST(MIDIFileExporter, EventsThatCannotBeWrittenAreLeftOut) {
  SavedLoop loop = groove();
  // Left out are a system message, a status below 0x80 and data bytes above 127. The program
  // change stays, because its 200 is in the second data byte, which is not written.
  loop.layers[0].events = {event(0, 0xF8, 0), event(0, 0x3C, 60, 1), event(0, 0x90, 200, 1), event(0, 0x90, 60, 128),
                           event(0, 0xC0, 1, 200)};
  const Bytes data = trackData(MIDIFileExporter::data(loop), 1);
  EXPECT_EQ(Bytes(data.begin() + 8, data.end()), (Bytes{0x00, 0xC0, 0x01, 0x8F, 0x00, 0xFF, 0x2F, 0x00}));
}

TEST(MIDIFileExporter, Failures) {
  SavedLoop empty = groove();
  empty.layers.clear();
  try {
    MIDIFileExporter::data(empty);
    FAIL() << "no error";
  } catch (const ExportError& error) {
    EXPECT_EQ(error.code(), ExportError::noLayers);
    EXPECT_STREQ(error.what(), "noLayers");
  }
  SavedLoop tooLong = groove();
  // 1e9 seconds are 9.6e11 ticks, far more than the 268,435,455 a four-byte variable-length
  // quantity can hold.
  tooLong.duration = 1e9;
  SavedLoop tooFast = groove();
  tooFast.bpm = 1e9;
  SavedLoop infinite = groove();
  infinite.bpm = std::numeric_limits<double>::infinity();
  SavedLoop tooManyLayers = groove();
  // With the conductor this makes 65,536 tracks, one more than the header's 16-bit count can hold.
  tooManyLayers.layers.resize(65535, tooManyLayers.layers[0]);
  for (const SavedLoop& loop : {tooLong, tooFast, infinite, tooManyLayers}) {
    try {
      MIDIFileExporter::data(loop);
      ADD_FAILURE() << "no error";
    } catch (const ExportError& error) {
      EXPECT_EQ(error.code(), ExportError::outOfRange);
    }
  }
  SavedLoop mostLayers = groove();
  // The largest count that fits: 65,534 layers and the conductor are 0xFFFF tracks.
  mostLayers.layers.resize(65534, mostLayers.layers[0]);
  EXPECT_EQ(MIDIFileExporter::data(mostLayers)[10], 0xFF);
}

} // namespace zemtrio
