/*
 * Decodes a MIDI byte span in two stages. The header and each track chunk are first read into
 * events timed in ticks, while the tempo and time signature changes of all tracks gather in one
 * shared Timing. Only then is a TempoMap built, which turns ticks into seconds: a tempo in one
 * track governs the others too, so no event can get its time before the last track is read.
 * Malformed input leaves as an exception from wherever it is met, so a caller gets no partial
 * result.
 */
#include "midi/MIDIFileReader.h"

#include "midi/MIDIFileError.h"
#include "midi/MIDIStatus.h"
#include "midi/Utf8.h"

#include <algorithm>
#include <string>

namespace zemtrio {

namespace MIDIFileReader {

namespace {

// 120 quarter notes per minute, in force from tick 0 until the file's first tempo change.
constexpr double defaultMicrosecondsPerQuarterNote = 500'000;

// Bounds-checked reading; running past the end is a truncated file.
class ByteReader {
public:
  // Keeps a view, not a copy: the bytes must outlive the reader and the spans that take() gives.
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool atEnd() const { return position_ == bytes_.size(); }

  std::uint8_t byte() {
    if (atEnd()) throw MIDIFileError("the file ends in the middle of a chunk");
    return bytes_[position_++];
  }

  // Takes up to four bytes, as a fifth would push the first out of the value. 01 E0 read as two
  // bytes gives 480.
  std::uint32_t bigEndian(int byteCount) {
    std::uint32_t value = 0;
    for (int i = 0; i < byteCount; ++i) value = (value << 8) | byte();
    return value;
  }

  // A variable-length quantity: at most four bytes, as the format allows.
  std::uint32_t quantity() {
    // Each byte adds seven bits, and its high bit says that another follows: 81 48 gives (1 << 7)
    // + 72 = 200.
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t next = byte();
      value = (value << 7) | (next & 0x7Fu);
      if ((next & 0x80) == 0) return value;
    }
    throw MIDIFileError("a variable-length quantity runs over four bytes");
  }

  std::span<const std::uint8_t> take(std::uint64_t count) {
    // Compared with what remains rather than added to the position, so a huge count cannot
    // overflow; position_ stays within the size, so the subtraction cannot wrap.
    if (count > bytes_.size() - position_) throw MIDIFileError("a length runs past the end of its chunk");
    auto taken = bytes_.subspan(position_, static_cast<std::size_t>(count));
    position_ += taken.size();
    return taken;
  }

private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

struct ChannelEvent {
  // Ticks from the track's start; 64 bits, as a sum of many deltas can outgrow 32.
  std::uint64_t tick = 0;
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
};

struct TempoChange {
  std::uint64_t tick = 0;
  std::uint32_t microsecondsPerQuarterNote = 0;
};

struct TimedSignature {
  std::uint64_t tick = 0;
  TimeSignature signature;
};

struct Track {
  std::string name;
  std::vector<ChannelEvent> events;
  std::uint64_t endTick = 0;
};

// Counted before each event is kept: a dense file stops here, long before its events take much memory.
void keepOneMore(std::size_t& kept, std::size_t mostMessages) {
  // Exactly mostMessages events pass; the next one throws.
  if (++kept <= mostMessages) return;
  std::string message = "the file holds more than ";
  message += std::to_string(mostMessages);
  message += " events, the most one loop may hold";
  throw MIDIFileError(message);
}

// What the tracks say about time, gathered from all of them, and how many channel messages they hold.
struct Timing {
  std::vector<TempoChange> tempos;
  std::vector<TimedSignature> signatures;
  // The two counters are separate, each held against mostMessages, and run on across tracks, so
  // the limit is the file's and not a track's.
  std::size_t timingEvents = 0;
  std::size_t channelEvents = 0;
  std::size_t mostMessages = 0;
};

// Track names in older files are often Latin-1; valid UTF-8 is kept as it is.
std::string textOf(std::span<const std::uint8_t> bytes) {
  std::string text(bytes.begin(), bytes.end());
  if (Utf8::isValid(text)) return text;
  text.clear();
  // A Latin-1 byte's value is its code point, so E9 becomes the two bytes C3 A9.
  for (std::uint8_t byte : bytes) Utf8::append(byte, text);
  return text;
}

void readMeta(std::uint8_t type, std::span<const std::uint8_t> data, std::uint64_t tick, Track& track, Timing& timing) {
  // The first name that is not empty stays; later ones are ignored.
  if (type == 0x03 && track.name.empty()) {
    track.name = textOf(data);
  } else if (type == 0x51 && data.size() == 3) {
    // Three bytes, highest first: 07 A1 20 is 500,000 microseconds.
    const std::uint32_t microseconds = (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2];
    // A tempo of zero would stop time, a bar of no beats is none; such events are ignored.
    if (microseconds > 0) {
      keepOneMore(timing.timingEvents, timing.mostMessages);
      timing.tempos.push_back({tick, microseconds});
    }
  } else if (type == 0x58 && data.size() >= 2 && data[0] > 0 && data[1] <= 7) {
    keepOneMore(timing.timingEvents, timing.mostMessages);
    // The second byte is the denominator's power of two: 6 and 3 give 6/8. The limit of 7 above
    // allows denominators up to 128.
    timing.signatures.push_back({tick, {data[0], 1 << data[1]}});
  }
}

std::uint8_t dataByte(std::uint8_t byte) {
  if (byte & 0x80) throw MIDIFileError("a status byte stands where a data byte belongs");
  return byte;
}

Track readTrack(std::span<const std::uint8_t> data, Timing& timing) {
  ByteReader reader(data);
  Track track;
  std::uint64_t tick = 0;
  // 0 means none is in force; a real status has its high bit set, so the two cannot be confused.
  std::uint8_t runningStatus = 0;
  while (!reader.atEnd()) {
    // Added before the event's kind is known, so the deltas of skipped events count too.
    tick += reader.quantity();
    const std::uint8_t first = reader.byte();
    if (first == 0xFF) {
      const std::uint8_t type = reader.byte();
      const auto content = reader.take(reader.quantity());
      // Meta and system-exclusive events end running status: the next channel message must bring
      // its own status byte.
      runningStatus = 0;
      // The end of track's own delta is already in `tick`, so silence after the last note counts
      // toward the length. Bytes after it are not read.
      if (type == 0x2F) break;
      readMeta(type, content, tick, track, timing);
    } else if (first == 0xF0 || first == 0xF7) {
      reader.take(reader.quantity());
      runningStatus = 0;
    } else if (first > 0xF0) {
      throw MIDIFileError("a system message stands inside a track");
    } else {
      ChannelEvent event{tick, first, 0, 0};
      if (first & 0x80) {
        runningStatus = first;
        event.data1 = dataByte(reader.byte());
      } else if (runningStatus != 0) {
        event.status = runningStatus;
        // The byte already read is the first data byte: after 90 3C 64, the bytes 00 3E 64 are a
        // delta of 0 and another 90 message with data 3E 64.
        event.data1 = first;
      } else {
        throw MIDIFileError("a data byte comes without a status");
      }
      if (!MIDIStatus::hasOneDataByte(event.status)) event.data2 = dataByte(reader.byte());
      keepOneMore(timing.channelEvents, timing.mostMessages);
      track.events.push_back(event);
    }
  }
  track.endTick = tick;
  return track;
}

// Seconds of a tick through every tempo change before it.
class TempoMap {
public:
  TempoMap(std::vector<TempoChange> changes, std::uint16_t ticksPerQuarterNote) {
    // Changes arrive track by track, so they need sorting; a stable sort keeps the reading order
    // at equal ticks, which decides the change that holds there.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    const double quarterNoteTicks = ticksPerQuarterNote;
    // A segment at tick 0 gives every tick a segment at or before it, which seconds() relies on.
    segments_.push_back({0, 0, defaultMicrosecondsPerQuarterNote / 1e6 / quarterNoteTicks});
    for (const TempoChange& change : changes) {
      const Segment& last = segments_.back();
      // Worked out before pop_back() ends the segment that `last` refers to. For a change at the
      // same tick the difference is 0, so the replacement starts at the same second.
      const double seconds = last.seconds + static_cast<double>(change.tick - last.tick) * last.secondsPerTick;
      // Of several changes at one tick the last holds.
      if (change.tick == last.tick) segments_.pop_back();
      segments_.push_back({change.tick, seconds, change.microsecondsPerQuarterNote / 1e6 / quarterNoteTicks});
      // The first tempo may begin after tick 0; it is still the one firstBpm() gives, though the
      // default rules until then.
      if (change.tick == changes.front().tick) firstMicroseconds_ = change.microsecondsPerQuarterNote;
    }
  }

  double seconds(std::uint64_t tick) const {
    // Finds the first segment that starts after the tick; the one before it applies. With 480
    // ticks per quarter note and a change to 1,000,000 microseconds at tick 960, tick 1440 is 1 +
    // 480/480 = 2 seconds.
    auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                  [](std::uint64_t value, const Segment& segment) { return value < segment.tick; });
    const Segment& segment = *(after - 1);
    return segment.seconds + static_cast<double>(tick - segment.tick) * segment.secondsPerTick;
  }

  // Quarter notes per minute of the file's first tempo.
  double firstBpm() const { return 60e6 / firstMicroseconds_; }

private:
  struct Segment {
    std::uint64_t tick = 0;
    double seconds = 0;
    double secondsPerTick = 0;
  };
  std::vector<Segment> segments_;
  double firstMicroseconds_ = defaultMicrosecondsPerQuarterNote;
};

struct Header {
  std::uint16_t format = 0;
  std::uint16_t trackCount = 0;
  std::uint16_t ticksPerQuarterNote = 0;
};

Header readHeader(ByteReader& reader) {
  const auto id = reader.take(4);
  if (!std::equal(id.begin(), id.end(), "MThd")) throw MIDIFileError("not a Standard MIDI File (no MThd header)");
  const std::uint32_t length = reader.bigEndian(4);
  if (length < 6) throw MIDIFileError("the header chunk is too short");
  // A reader of its own over the whole declared length: extra header bytes are passed over, and
  // the outer reader stands at the next chunk.
  ByteReader header(reader.take(length));
  Header result;
  result.format = static_cast<std::uint16_t>(header.bigEndian(2));
  result.trackCount = static_cast<std::uint16_t>(header.bigEndian(2));
  const auto division = static_cast<std::uint16_t>(header.bigEndian(2));
  if (result.format == 2) throw MIDIFileError("format 2 (independent sequences) is not supported");
  if (result.format > 2) throw MIDIFileError("unknown format " + std::to_string(result.format));
  if (division & 0x8000) throw MIDIFileError("SMPTE time division is not supported");
  // The tempo map divides by this value.
  if (division == 0) throw MIDIFileError("the time division is zero");
  result.ticksPerQuarterNote = division;
  return result;
}

MIDIFileTrack trackOf(const Track& track, std::size_t trackNumber, const TempoMap& tempoMap) {
  MIDIFileTrack result;
  // The number is the track's place in the file, so when track 1 holds only tempos, the first
  // unnamed track listed is "Track 2".
  result.name = track.name.empty() ? "Track " + std::to_string(trackNumber) : track.name;
  result.events.reserve(track.events.size());
  for (const ChannelEvent& event : track.events)
    result.events.push_back({tempoMap.seconds(event.tick), event.status, event.data1, event.data2});
  return result;
}

} // namespace

MIDIFileContents read(std::span<const std::uint8_t> bytes, std::size_t mostMessages) {
  ByteReader reader(bytes);
  const Header header = readHeader(reader);
  Timing timing;
  timing.mostMessages = mostMessages;
  std::vector<Track> tracks;
  // Chunks of unknown types are skipped, as the format asks.
  while (tracks.size() < header.trackCount) {
    if (reader.atEnd())
      throw MIDIFileError("the file ends after " + std::to_string(tracks.size()) + " of " +
                          std::to_string(header.trackCount) + " tracks");
    const auto type = reader.take(4);
    const auto data = reader.take(reader.bigEndian(4));
    // Only MTrk chunks count toward the header's number; reading stops once that many are found,
    // and whatever follows is ignored.
    if (std::equal(type.begin(), type.end(), "MTrk")) tracks.push_back(readTrack(data, timing));
  }

  MIDIFileContents contents;
  const TempoMap tempoMap(timing.tempos, header.ticksPerQuarterNote);
  contents.bpm = tempoMap.firstBpm();
  if (!timing.signatures.empty()) {
    // Of several signatures at the earliest tick, min_element gives the one read first.
    auto first = std::min_element(timing.signatures.begin(), timing.signatures.end(),
                                  [](const TimedSignature& a, const TimedSignature& b) { return a.tick < b.tick; });
    contents.timeSignature = first->signature;
  }
  std::uint64_t endTick = 0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    // Taken before empty tracks are dropped, so a track without channel messages can still set the
    // duration.
    endTick = std::max(endTick, tracks[i].endTick);
    if (tracks[i].events.empty()) continue;
    contents.tracks.push_back(trackOf(tracks[i], i + 1, tempoMap));
  }
  contents.duration = tempoMap.seconds(endTick);
  return contents;
}

} // namespace MIDIFileReader

} // namespace zemtrio
