/*
 * Feeds hand-built and exported MIDI files to the importer and checks the tempo, meter, duration,
 * tracks and layers it returns. The byte helpers assemble a file from a header and track chunks;
 * read() parses it, and layers() then turns the tracks that have channel events into loop layers.
 * Times are expected in seconds, worked out from ticks through the tempo changes. Damaged or
 * unsupported files must throw MIDIFileError, while odd but well-framed meta events are passed
 * over.
 */
#include "loops/MIDIFileImport.h"

#include "LoopTestSupport.h"
#include "loops/LoopLimits.h"
#include "loops/MIDIFileExporter.h"
#include "midi/MIDIFileError.h"

#include <gtest/gtest.h>

#include <string>

namespace zemtrio {

using namespace LoopTestSupport;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes result;
  for (const Bytes& part : parts) result.insert(result.end(), part.begin(), part.end());
  return result;
}

// Most significant byte first: a count of 4 shifts by 24, 16, 8 and 0. With a count of 2 the upper
// half of the value is dropped.
Bytes bigEndian(std::uint32_t value, int count) {
  Bytes result;
  for (int shift = 8 * (count - 1); shift >= 0; shift -= 8) result.push_back(static_cast<std::uint8_t>(value >> shift));
  return result;
}

// The values go in unchecked, so tests can build headers the reader must refuse, such as a
// division of 0.
Bytes header(int format, int tracks, int division) {
  return concat({{'M', 'T', 'h', 'd', 0, 0, 0, 6},
                 bigEndian(static_cast<std::uint32_t>(format), 2),
                 bigEndian(static_cast<std::uint32_t>(tracks), 2),
                 bigEndian(static_cast<std::uint32_t>(division), 2)});
}

// The length comes from the data, so a chunk with a false length has to be spelled out by hand.
Bytes track(const Bytes& data) {
  return concat({{'M', 'T', 'r', 'k'}, bigEndian(static_cast<std::uint32_t>(data.size()), 4), data});
}

const Bytes endOfTrack = {0x00, 0xFF, 0x2F, 0x00};

// An event with its bytes widened to int, so that a failed comparison prints numbers rather than
// characters.
struct Note {
  double time;
  int status;
  int data1;
  int data2;

  bool operator==(const Note&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Note& n) {
  // std::hex stays set on the stream, so std::dec has to follow before the data bytes are printed.
  return out << n.time << ":" << std::hex << n.status << "," << std::dec << n.data1 << "," << n.data2;
}

std::vector<Note> notesOf(const LoopLayer& layer) {
  std::vector<Note> notes;
  for (const auto& e : layer.events) notes.push_back({e.time, e.status, e.data1, e.data2});
  return notes;
}

} // namespace

TEST(MIDIFileReader, ReadsBackWhatTheExporterWrites) {
  SavedLoop loop;
  loop.name = "Round trip";
  loop.bpm = 90;
  loop.meter = MusicalMeter::sixEight;
  loop.duration = 4.0;
  loop.layers = {layer({noteOn(0, 60), event(0.5, 0xC1, 7), noteOff(1, 60), event(1.5, 0xE0, 0, 64)}),
                 layer({noteOn(2, 64, 90), event(3, 0x90, 64, 0)}, true, "Overdub 1"), layer({}, false, "Overdub 2")};
  const MIDIFileContents contents = MIDIFileImport::read(MIDIFileExporter::data(loop));
  const std::vector<LoopLayer> layers = MIDIFileImport::layers(contents);
  // The file stores whole microseconds per quarter note: 90 becomes 666,667, which reads back as
  // about 89.99996. The tempo and the times therefore need a tolerance.
  EXPECT_NEAR(contents.bpm, 90, 1e-4);
  EXPECT_EQ(contents.timeSignature, (TimeSignature{6, 8}));
  EXPECT_NEAR(contents.duration, 4.0, 1e-5);
  ASSERT_EQ(layers.size(), 2u); // the empty layer has no channel events
  EXPECT_EQ(layers[0].name, "Base");
  EXPECT_TRUE(layers[0].isBase);
  EXPECT_EQ(layers[1].name, "Overdub 1");
  // Layers come back unmuted, whatever they were when exported, and the second is not a base
  // layer.
  EXPECT_FALSE(layers[1].isBase || layers[1].muted);
  // The dropped layer was the last one, so the indices of the read and the written layers still
  // agree.
  for (std::size_t i = 0; i < 2; ++i) {
    const auto read = notesOf(layers[i]);
    const auto written = notesOf(loop.layers[i]);
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t k = 0; k < read.size(); ++k) {
      EXPECT_NEAR(read[k].time, written[k].time, 1e-5);
      // The times were compared with a tolerance above, so both are set to 0 here and only the
      // bytes must match exactly.
      EXPECT_EQ((Note{0, read[k].status, read[k].data1, read[k].data2}),
                (Note{0, written[k].status, written[k].data1, written[k].data2}));
    }
  }
}

TEST(MIDIFileReader, RunningStatusTempoChangesAndSkippedEvents) {
  // Format 0 at 96 ticks per quarter note: 120 until tick 192, then 60.
  const Bytes data = {
      0x00, 0xFF, 0x03, 0x04, 'S',  'o',  'l',  'o', // track name
      0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,      // 500,000 us
      0x00, 0xF0, 0x03, 0x7E, 0x09, 0xF7,            // SysEx, skipped
      0x00, 0x90, 60,   100,                         // note-on
      0x60, 64,   100,                               // running status, tick 96
      0x00, 0xFF, 0x01, 0x02, 'h',  'i',             // text: skipped, cancels running status
      0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,      // tick 192: 1,000,000 us
      0x60, 0x80, 60,   0,                           // tick 288
      0x00, 64,   0,                                 // running status note-off
      0x81, 0x40, 0xFF, 0x7F, 0x00,                  // sequencer-specific, empty, tick 480
      0x00, 0xFF, 0x2F, 0x00,                        // end of track
      0x55, 0x55,                                    // ignored
  };
  const MIDIFileContents contents = MIDIFileImport::read(concat({header(0, 1, 96), track(data)}));
  const std::vector<LoopLayer> layers = MIDIFileImport::layers(contents);
  // The file's tempo is the first one it sets; the change to 60 at tick 192 affects only the
  // times.
  EXPECT_EQ(contents.bpm, 120);
  EXPECT_EQ(contents.timeSignature, std::nullopt);
  EXPECT_DOUBLE_EQ(contents.duration, 1.0 + 3.0); // 192 ticks at 120, 288 at 60
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0].name, "Solo");
  // Tick 96 is 0.5 s at 120. Tick 288 is 1 s for the first 192 ticks plus 96 ticks at 60, another
  // second. The deltas of skipped events count as well.
  EXPECT_EQ(notesOf(layers[0]),
            (std::vector<Note>{{0, 0x90, 60, 100}, {0.5, 0x90, 64, 100}, {2.0, 0x80, 60, 0}, {2.0, 0x80, 64, 0}}));
}

TEST(MIDIFileReader, TempoMapSpansTracksAndUnknownChunksAreSkipped) {
  const Bytes conductor = concat({
      {0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08}, // 3/4
      {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40},       // 1,000,000 us
      {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},       // a second change at tick 0 wins
      {0x83, 0x60, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}, // tick 480: 250,000 us
  });
  const Bytes empty = {};                                                      // a track of no bytes at all
  const Bytes player = {0x87, 0x40, 0x91, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}; // a note at tick 960
  // A chunk with a foreign tag but a correct length of 2, which the reader needs to find the next
  // chunk.
  const Bytes unknown = {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2};
  const MIDIFileContents contents =
      MIDIFileImport::read(concat({header(1, 3, 480), track(conductor), unknown, track(empty), track(player)}));
  const std::vector<LoopLayer> layers = MIDIFileImport::layers(contents);
  // Both tempos at tick 0 precede any note, and the later one, 500,000 microseconds, gives the
  // file its tempo.
  EXPECT_EQ(contents.bpm, 120);
  EXPECT_EQ(contents.timeSignature, (TimeSignature{3, 4}));
  ASSERT_EQ(layers.size(), 1u);
  // An unnamed track is named by its place among the track chunks: the conductor and the empty
  // track count, the unknown chunk does not.
  EXPECT_EQ(layers[0].name, "Track 3");
  EXPECT_TRUE(layers[0].isBase);
  // The first 480 ticks last 0.5 s at 120, the next 480 only 0.25 s at 240. The tempo changes of
  // the conductor apply to the notes of another track.
  EXPECT_EQ(notesOf(layers[0]), (std::vector<Note>{{0.75, 0x91, 60, 64}}));
  EXPECT_DOUBLE_EQ(contents.duration, 0.75);
}

TEST(MIDIFileReader, AFirstTempoAfterTheStartStillNamesTheTempo) {
  const Bytes data = {0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, // tick 480: 1,000,000 us
                      0x83, 0x60, 0x90, 60,   1,                      // tick 960
                      0x00, 0xFF, 0x2F, 0x00};
  const MIDIFileContents contents = MIDIFileImport::read(concat({header(1, 1, 480), track(data)}));
  const std::vector<LoopLayer> layers = MIDIFileImport::layers(contents);
  // The file reports 60 although its first 480 ticks run at the default of 120. The note therefore
  // lies at 0.5 + 1 = 1.5 s.
  EXPECT_EQ(contents.bpm, 60);
  EXPECT_EQ(notesOf(layers.at(0)), (std::vector<Note>{{1.5, 0x90, 60, 1}}));
}

TEST(MIDIFileReader, NamesInLatin1BecomeUtf8) {
  // 0xE4 followed by 's' is not valid UTF-8, so the name is read as Latin-1 and 0xE4 becomes 0xC3
  // 0xA4. The second name is valid UTF-8 already and must not be converted again.
  const Bytes data = {0x00, 0xFF, 0x03, 0x04, 'B', 0xE4, 's', 's', 0x00, 0x90, 40, 1, 0x00, 0xFF, 0x2F, 0x00};
  const Bytes utf8 = {0x00, 0xFF, 0x03, 0x03, 'B', 0xC3, 0xA4, 0x00, 0x90, 40, 1, 0x00, 0xFF, 0x2F, 0x00};
  EXPECT_EQ(MIDIFileImport::read(concat({header(1, 1, 480), track(data)})).tracks[0].name, "B\xC3\xA4ss");
  EXPECT_EQ(MIDIFileImport::read(concat({header(1, 1, 480), track(utf8)})).tracks[0].name, "B\xC3\xA4");
}

TEST(MIDIFileReader, AFileWithoutTracksIsEmpty) {
  // A header that announces no tracks is a complete file, and the tempo falls back to 120.
  const MIDIFileContents contents = MIDIFileImport::read(header(1, 0, 480));
  EXPECT_TRUE(contents.tracks.empty());
  EXPECT_EQ(contents.duration, 0);
  EXPECT_EQ(contents.bpm, 120);
}

TEST(MIDIFileReader, MalformedFilesAreErrors) {
  // Also sets a running status, which the empty text event in "running status after meta" cancels;
  // the 60 after it then has no status.
  const Bytes note = {0x00, 0x90, 60, 100};
  struct Case {
    const char* what;
    Bytes file;
  };
  // The header cases carry a valid track where they can, so that only the header is wrong. 0xE728
  // has its top bit set, which marks SMPTE timing instead of ticks per quarter note. "endless
  // quantity" runs to five bytes where four are the most, and "missing track" announces two tracks
  // but holds one.
  const Case cases[] = {
      {"empty", {}},
      {"not a MIDI file", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 1, 0xE0}},
      {"short header", {'M', 'T', 'h', 'd', 0, 0, 0, 4, 0, 1, 0, 1}},
      {"truncated header", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}},
      {"format 2", concat({header(2, 1, 480), track(endOfTrack)})},
      {"format 7", concat({header(7, 1, 480), track(endOfTrack)})},
      {"SMPTE timing", concat({header(1, 1, 0xE728), track(endOfTrack)})},
      {"zero division", concat({header(1, 1, 0), track(endOfTrack)})},
      {"missing track", concat({header(1, 2, 480), track(endOfTrack)})},
      {"huge chunk length", concat({header(1, 1, 480), {'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xF0}, note})},
      {"truncated chunk header", concat({header(1, 1, 480), {'M', 'T', 'r'}})},
      {"endless quantity", concat({header(1, 1, 480), track({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 1})})},
      {"quantity cut off", concat({header(1, 1, 480), track({0x81})})},
      {"data byte without status", concat({header(1, 1, 480), track({0x00, 0x3C, 0x40})})},
      {"running status after meta",
       concat({header(1, 1, 480), track(concat({note, {0x00, 0xFF, 0x01, 0x00, 0x00, 60, 0}}))})},
      {"status inside a message", concat({header(1, 1, 480), track({0x00, 0x90, 0x80, 0x40})})},
      {"message cut off", concat({header(1, 1, 480), track({0x00, 0x90, 60})})},
      {"system message", concat({header(1, 1, 480), track({0x00, 0xF8})})},
      {"meta past the end", concat({header(1, 1, 480), track({0x00, 0xFF, 0x03, 0x20, 'a'})})},
      {"huge meta length", concat({header(1, 1, 480), track({0x00, 0xFF, 0x03, 0xFF, 0xFF, 0xFF, 0x7F})})},
      {"sysex past the end", concat({header(1, 1, 480), track({0x00, 0xF0, 0x05, 0x01})})},
      {"meta type cut off", concat({header(1, 1, 480), track({0x00, 0xFF})})},
  };
  // The type matters: a std::out_of_range or std::bad_alloc escaping from the reader would fail
  // the case too.
  for (const Case& c : cases) EXPECT_THROW(MIDIFileImport::read(c.file), MIDIFileError) << c.what;
}

TEST(MIDIFileReader, OddMetaContentIsIgnored) {
  // Each of these events has a length that fits the track, so the reader can step over it and go
  // on. The tempo and meter stay as if the events were absent.
  const Bytes data = {0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1,             // tempo of the wrong length
                      0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00,       // tempo zero
                      0x00, 0xFF, 0x58, 0x04, 0x04, 0x09, 0x18, 0x08, // denominator 2^9
                      0x00, 0xFF, 0x58, 0x04, 0x00, 0x02, 0x18, 0x08, // numerator 0
                      0x00, 0x90, 60,   1,    0x83, 0x60, 0xFF, 0x2F, 0x00};
  const MIDIFileContents contents = MIDIFileImport::read(concat({header(1, 1, 480), track(data)}));
  EXPECT_EQ(contents.bpm, 120);
  EXPECT_EQ(contents.timeSignature, std::nullopt);
  // The end of track is 480 ticks after the note, 0.5 s at the default tempo.
  EXPECT_DOUBLE_EQ(contents.duration, 0.5);
}

// One loop's worth of events reads; one more of any kept kind is refused while reading, not after.
TEST(MIDIFileReader, AFileOfMoreEventsThanOneLoopHoldsIsRefused) {
  struct Case {
    const char* what;
    Bytes event;
  };
  // Tempo changes and time signatures count towards the same bound as notes; otherwise a file of
  // nothing but these could grow without limit.
  const Case cases[] = {
      {"notes", {0x00, 0x90, 60, 100}},
      {"tempo changes", {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
      {"time signatures", {0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08}},
  };
  for (const Case& c : cases) {
    // Tries the exact bound and one above it. The end of track added below does not count, or the
    // first of the two would already be refused.
    for (const std::size_t count : {LoopLimits::mostEvents, LoopLimits::mostEvents + 1}) {
      Bytes data;
      data.reserve(count * c.event.size() + endOfTrack.size());
      for (std::size_t i = 0; i < count; ++i) data.insert(data.end(), c.event.begin(), c.event.end());
      data.insert(data.end(), endOfTrack.begin(), endOfTrack.end());
      const Bytes file = concat({header(1, 1, 480), track(data)});
      if (count == LoopLimits::mostEvents) {
        EXPECT_NO_THROW(MIDIFileImport::read(file)) << c.what;
        continue;
      }
      try {
        MIDIFileImport::read(file);
        ADD_FAILURE() << c.what << ": read although over the bound";
      } catch (const MIDIFileError& error) {
        // The number is spelled out in the text, so a change of LoopLimits::mostEvents has to be
        // made here as well.
        EXPECT_STREQ(error.what(), "the file holds more than 1000000 events, the most one loop may hold") << c.what;
      }
    }
  }
}

} // namespace zemtrio
