#include "sampler/DecodedSampleCache.h"

#include "platform/TemporaryDirectory.h"
#include "platform/audio/PCM16.h"
#include "sampler/DecodedSampleFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zemtrio {

namespace fs = std::filesystem;

namespace {

// Reproducible frames, different in every channel.
std::shared_ptr<const PCMBuffer> frames(std::size_t count, std::size_t channels = 2, double rate = 44100) {
  // Frame 100 holds 0.1 in channel 0 and 0.2 in channel 1, so swapped channels or shifted frames
  // show up in a comparison. The ramp starts again after 997 frames.
  auto buffer = std::make_shared<PCMBuffer>(AudioFormat{rate, channels}, count);
  buffer->setFrameLength(count);
  for (std::size_t c = 0; c < channels; ++c)
    for (std::size_t i = 0; i < count; ++i)
      buffer->channel(c)[i] = static_cast<float>(c + 1) * 0.001F * static_cast<float>(i % 997);
  return buffer;
}

// Truncation matters when a shortened entry replaces a longer one: no old tail may remain. The
// temporary stream closes at the end of the statement, so the bytes are in the file before the
// caller loads again.
void writeBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class DecodedSampleCacheTest : public testing::Test {
protected:
  // The body runs after the members are initialised, so the temporary folder and the recording's
  // path exist by the time the file is written.
  DecodedSampleCacheTest() { writeBytes(recording, "the recording's encoded bytes"); }

  // The sample, counting the decodings it takes.
  std::shared_ptr<const NoteSample> load(const DecodedSampleCache& from, std::size_t frameCount = 5000,
                                                std::optional<double> rate = std::nullopt) {
    // The callback runs only when the cache has no usable entry, which makes the counter a measure
    // of misses. Without a rate the frames are labelled 44100, as a recording at its own rate
    // would be.
    return from.sample(recording, rate, [&] {
      ++decodings;
      return frames(frameCount, 2, rate.value_or(44100));
    });
  }

  std::vector<fs::path> entries() const {
    // Iterating a folder that does not exist would throw, and tests that store nothing may never
    // have one made; they get an empty list instead.
    std::vector<fs::path> result;
    if (fs::exists(cacheFolder))
      for (const auto& entry : fs::directory_iterator(cacheFolder)) result.push_back(entry.path());
    return result;
  }

  // The decoded frames, as the cache holds them: in 16 bits.
  static void expectFrames(const NoteSample& sample, const PCMBuffer& decoded) {
    // The decoder gives floats while the cache gives 16-bit values, so the expected frames go
    // through the same quantization first and can then be compared exactly, without a tolerance.
    const PCMBuffer expected = PCM16::quantized(decoded);
    // The fatal checks on storage, length and channels come before the loop, which indexes both
    // sides by them. They leave only this helper, not the test that called it.
    ASSERT_EQ(sample.storage(), PCMBuffer::Storage::int16);
    ASSERT_EQ(sample.frameCount(), expected.frameLength());
    ASSERT_EQ(sample.channelCount(), expected.format().channelCount);
    EXPECT_EQ(sample.sampleRate(), expected.format().sampleRate);
    for (std::size_t c = 0; c < sample.channelCount(); ++c)
      EXPECT_TRUE(std::equal(sample.channel16(c).begin(), sample.channel16(c).end(), expected.channel16(c).begin(),
                             expected.channel16(c).end()))
          << c;
  }

  // Declaration order is part of the setup: both paths are built from the folder and the cache
  // from its path, and members are initialised in this order. Moving the folder down would use it
  // before it exists.
  TemporaryDirectory folder;
  fs::path recording = folder.path() / "MIDI-60.m4a";
  fs::path cacheFolder = folder.path() / "cache" / "Samples";
  DecodedSampleCache cache{cacheFolder};
  int decodings = 0;
};

} // namespace

TEST_F(DecodedSampleCacheTest, ARecordingIsDecodedOnceAndThenReadFromItsEntry) {
  const auto first = load(cache);
  ASSERT_TRUE(first);
  ASSERT_EQ(entries().size(), 1u);
  // A second cache object over the same folder shares no memory with the first, so the single
  // decoding shows that the frames came from the file.
  const auto second = load(DecodedSampleCache(cacheFolder));
  ASSERT_TRUE(second);
  EXPECT_EQ(decodings, 1);
  expectFrames(*second, *frames(5000));
  // Two channels of 5000 frames at two bytes each make 20000 bytes after the header, with no
  // padding or trailer.
  EXPECT_EQ(fs::file_size(entries()[0]), sizeof(DecodedSampleFile::Header) + 2 * 5000 * sizeof(std::int16_t));
  // Nothing is left behind by the write but the entry.
  EXPECT_FALSE(entries()[0].filename().string().starts_with("."));
}

TEST_F(DecodedSampleCacheTest, AChangedRecordingIsDecodedAgainIntoAnEntryOfItsOwn) {
  load(cache);
  // The path stays the same and only the contents change, so an entry found by path alone would
  // wrongly give the old 5000 frames. The third load below finds the new entry and leaves the
  // count at 2.
  writeBytes(recording, "another take of the note");
  load(cache, 3000);
  EXPECT_EQ(decodings, 2);
  EXPECT_EQ(entries().size(), 2u);
  expectFrames(*load(cache, 3000), *frames(3000));
  EXPECT_EQ(decodings, 2);
}

// Frames converted to another rate are kept beside the recording's own; an entry under a rate's name that holds
// another rate is made again.
TEST_F(DecodedSampleCacheTest, EachRateHasAnEntryOfItsOwn) {
  load(cache);
  // 5000 frames at 44100 last as long as about 5442 at 48000 (5000 × 48000 / 44100 ≈ 5442.2).
  load(cache, 5442, 48000);
  ASSERT_EQ(entries().size(), 2u);
  expectFrames(*load(cache, 5442, 48000), *frames(5442, 2, 48000));
  expectFrames(*load(cache), *frames(5000));
  EXPECT_EQ(decodings, 2);

  // The entry at the recording's own rate has no hyphen in its name; the converted one adds the
  // rate to the same stem. Copying the first over the second gives an entry that is whole in
  // itself but holds 44100 where 48000 was asked, so the third decoding must come from the rate
  // check.
  const std::vector<fs::path> listed = entries();
  const fs::path own = *std::find_if(listed.begin(), listed.end(), [](const fs::path& entry) {
    return entry.filename().string().find('-') == std::string::npos;
  });
  const fs::path converted = cacheFolder / (own.stem().string() + "-48000.pcm");
  ASSERT_TRUE(fs::exists(converted));
  fs::copy_file(own, converted, fs::copy_options::overwrite_existing);
  expectFrames(*load(cache, 5442, 48000), *frames(5442, 2, 48000));
  EXPECT_EQ(decodings, 3);
}

// The header: magic (bytes 0-7), recording hash (8), sample rate (16), channels (24), frames (32), frames hash (40).
TEST_F(DecodedSampleCacheTest, ADamagedEntryIsDecodedAgainAndWrittenWhole) {
  struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
  };
  // Builds a damage that overwrites one header field with the raw bytes of a value. The values
  // used with it are doubles or 64-bit integers, so eight bytes change. The inner function copies
  // the offset and value because it runs long after this call has returned.
  const auto field = [](std::size_t at, auto value) {
    return [at, value](std::string& bytes) { std::memcpy(bytes.data() + at, &value, sizeof value); };
  };
  // The header cases aim at size arithmetic as well as at single values. With 2^62 frames, two
  // channels and two bytes a sample, the product is 2^64, which wraps to 0 in 64 bits. One channel
  // with 5000 frames would need 10000 bytes where the file still has 20000.
  const std::vector<Damage> damages = {
      {"one frame's byte", [](std::string& bytes) { bytes[bytes.size() - 7] ^= 0x10; }},
      {"the first frame's byte", [](std::string& bytes) { bytes[sizeof(DecodedSampleFile::Header)] ^= 0x01; }},
      {"cut short", [](std::string& bytes) { bytes.resize(bytes.size() - 4); }},
      {"cut inside a sample", [](std::string& bytes) { bytes.resize(bytes.size() - 1); }},
      {"longer", [](std::string& bytes) { bytes += "more"; }},
      {"header only", [](std::string& bytes) { bytes.resize(sizeof(DecodedSampleFile::Header)); }},
      {"cut inside the header", [](std::string& bytes) { bytes.resize(20); }},
      {"empty", [](std::string& bytes) { bytes.clear(); }},
      {"another layout", [](std::string& bytes) { bytes[7] = '9'; }},
      {"no magic", [](std::string& bytes) { bytes[0] = 'X'; }},
      {"another recording's", [](std::string& bytes) { bytes[8] ^= 1; }},
      {"no sample rate", field(16, 0.0)},
      {"a negative sample rate", field(16, -44100.0)},
      {"a sample rate that is no number", field(16, std::numeric_limits<double>::quiet_NaN())},
      {"an infinite sample rate", field(16, std::numeric_limits<double>::infinity())},
      {"no channel", field(24, std::uint64_t{0})},
      {"33 channels", field(24, std::uint64_t{33})},
      {"one channel of twice the frames", field(24, std::uint64_t{1})},
      {"no frame", field(32, std::uint64_t{0})},
      {"a frame count that fits no file", [](std::string& bytes) { bytes[32] = '\x7f'; }},
      {"2^31 frames", field(32, std::uint64_t{1} << 31)},
      {"a frame count whose bytes overflow", field(32, std::uint64_t{1} << 62)},
      {"another frames hash", [](std::string& bytes) { bytes[40] ^= 1; }},
  };
  load(cache);
  const fs::path entry = entries().at(0);
  const std::string intact = readBytes(entry);
  for (const Damage& damage : damages) {
    // Each damage starts from the intact bytes, so no case inherits the one before it.
    std::string bytes = intact;
    damage.apply(bytes);
    writeBytes(entry, bytes);
    decodings = 0;
    const auto sample = load(cache);
    ASSERT_TRUE(sample) << damage.name;
    EXPECT_EQ(decodings, 1) << damage.name;
    expectFrames(*sample, *frames(5000));
    // Byte equality shows that the entry was replaced and that writing the same frames again gives
    // the same file, header included.
    EXPECT_EQ(readBytes(entry), intact) << damage.name;
  }
}

// An intact entry of the float layout, as an earlier version wrote it, is never read as 16-bit frames: it is made
// again in the 16-bit layout.
TEST_F(DecodedSampleCacheTest, AnEntryOfTheFloatLayoutIsMadeAgainInSixteenBits) {
  load(cache);
  const fs::path entry = entries().at(0);
  const std::string intact = readBytes(entry);
  DecodedSampleFile::Header header;
  // Reusing the intact header keeps the recording's hash, rate, channels and frame count right.
  // Only the layout mark and the hash of the frames are changed below, so the entry is consistent
  // within its own layout.
  std::memcpy(&header, intact.data(), sizeof header);
  const std::shared_ptr<const PCMBuffer> decoded = frames(5000);
  std::vector<float> floats;
  // Channels follow one another whole, not interleaved. The float frames take 2 × 5000 × 4 = 40000
  // bytes, twice the 16-bit size.
  for (std::size_t c = 0; c < 2; ++c)
    floats.insert(floats.end(), decoded->channel(c).begin(), decoded->channel(c).end());
  header.magic.back() = '1';
  header.framesHash = DecodedSampleFile::hash(std::as_bytes(std::span(floats)));
  std::string old(reinterpret_cast<const char*>(&header), sizeof header);
  old.append(reinterpret_cast<const char*>(floats.data()), floats.size() * sizeof(float));
  writeBytes(entry, old);
  decodings = 0;
  const auto sample = load(cache);
  ASSERT_TRUE(sample);
  EXPECT_EQ(decodings, 1);
  expectFrames(*sample, *decoded);
  EXPECT_EQ(readBytes(entry), intact);
}

// What lies under the entry's name may be no file at all: it is decoded, without waiting or reading it.
TEST_F(DecodedSampleCacheTest, AnEntryThatIsNoFileIsPassedBy) {
  load(cache);
  const fs::path entry = entries().at(0);
  // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never reaches
  // an end, so a cache that simply opened and read the name could hang here instead of failing.
  const std::vector<std::pair<const char*, std::function<void()>>> replacements = {
      {"a folder", [&] { fs::create_directory(entry); }},
      {"a FIFO without a writer", [&] { ASSERT_EQ(mkfifo(entry.c_str(), 0600), 0); }},
      {"a link to a device", [&] { fs::create_symlink("/dev/zero", entry); }},
      {"a link to nothing", [&] { fs::create_symlink(folder.path() / "gone", entry); }},
  };
  for (const auto& [name, replace] : replacements) {
    // Clears whatever the previous round left, be it a folder, a link or a new entry, since
    // creating the next replacement needs the name to be free. A link is removed itself, not its
    // target.
    fs::remove_all(entry);
    replace();
    decodings = 0;
    const auto sample = load(cache);
    ASSERT_TRUE(sample) << name;
    EXPECT_EQ(decodings, 1) << name;
    expectFrames(*sample, *frames(5000));
  }
}

TEST_F(DecodedSampleCacheTest, WithoutAWritableFolderEveryLoadDecodes) {
  // With a plain file at the parent's path, the cache folder cannot be created. The second cache
  // has no folder at all; both must still give frames, at the price of a decoding for each load.
  writeBytes(folder.path() / "cache", "a file where the folder would go");
  for (const DecodedSampleCache& uncached : {cache, DecodedSampleCache(std::nullopt)}) {
    decodings = 0;
    expectFrames(*load(uncached), *frames(5000));
    expectFrames(*load(uncached), *frames(5000));
    EXPECT_EQ(decodings, 2);
  }
}

TEST_F(DecodedSampleCacheTest, DecodingFailuresAndUnplayableBuffersAreNotKept) {
  // The decoder's exception reaches the caller unchanged in type, while a buffer with rate 0 or no
  // buffer at all gives an empty result. The final check shows that none of these outcomes left an
  // entry for a later load to find.
  EXPECT_THROW(cache.sample(recording, std::nullopt,
                            []() -> std::shared_ptr<const PCMBuffer> { throw std::runtime_error("bad"); }),
               std::runtime_error);
  EXPECT_FALSE(cache.sample(recording, std::nullopt, [] { return frames(100, 2, 0); }));
  EXPECT_FALSE(cache.sample(recording, std::nullopt, [] { return std::shared_ptr<const PCMBuffer>(); }));
  // A recording that cannot be read is left to the decoder to report.
  EXPECT_THROW(cache.sample(folder.path() / "missing.m4a", std::nullopt,
                            []() -> std::shared_ptr<const PCMBuffer> { throw std::runtime_error("missing"); }),
               std::runtime_error);
  EXPECT_TRUE(entries().empty());
}

} // namespace zemtrio
