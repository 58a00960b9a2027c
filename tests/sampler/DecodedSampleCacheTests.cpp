#include "sampler/DecodedSampleCache.h"

#include "platform/TemporaryDirectory.h"
#include "sampler/DecodedSampleFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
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
  auto buffer = std::make_shared<PCMBuffer>(AudioFormat{rate, channels}, count);
  buffer->setFrameLength(count);
  for (std::size_t c = 0; c < channels; ++c)
    for (std::size_t i = 0; i < count; ++i)
      buffer->channel(c)[i] = static_cast<float>(c + 1) * 0.001F * static_cast<float>(i % 997);
  return buffer;
}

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
  DecodedSampleCacheTest() { writeBytes(recording, "the recording's encoded bytes"); }

  // The sample, counting the decodings it takes.
  std::shared_ptr<const NoteSample> load(const DecodedSampleCache& from, std::size_t frameCount = 5000,
                                                std::optional<double> rate = std::nullopt) {
    return from.sample(recording, rate, [&] {
      ++decodings;
      return frames(frameCount, 2, rate.value_or(44100));
    });
  }

  std::vector<fs::path> entries() const {
    std::vector<fs::path> result;
    if (fs::exists(cacheFolder))
      for (const auto& entry : fs::directory_iterator(cacheFolder)) result.push_back(entry.path());
    return result;
  }

  static void expectFrames(const NoteSample& sample, const PCMBuffer& expected) {
    ASSERT_EQ(sample.frameCount(), expected.frameLength());
    ASSERT_EQ(sample.channelCount(), expected.format().channelCount);
    EXPECT_EQ(sample.sampleRate(), expected.format().sampleRate);
    for (std::size_t c = 0; c < sample.channelCount(); ++c)
      EXPECT_TRUE(std::equal(sample.channel(c).begin(), sample.channel(c).end(), expected.channel(c).begin())) << c;
  }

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
  const auto second = load(DecodedSampleCache(cacheFolder));
  ASSERT_TRUE(second);
  EXPECT_EQ(decodings, 1);
  expectFrames(*second, *frames(5000));
  EXPECT_EQ(fs::file_size(entries()[0]), sizeof(DecodedSampleFile::Header) + 2 * 5000 * sizeof(float));
  // Nothing is left behind by the write but the entry.
  EXPECT_FALSE(entries()[0].filename().string().starts_with("."));
}

TEST_F(DecodedSampleCacheTest, AChangedRecordingIsDecodedAgainIntoAnEntryOfItsOwn) {
  load(cache);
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
  load(cache, 5442, 48000);
  ASSERT_EQ(entries().size(), 2u);
  expectFrames(*load(cache, 5442, 48000), *frames(5442, 2, 48000));
  expectFrames(*load(cache), *frames(5000));
  EXPECT_EQ(decodings, 2);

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

TEST_F(DecodedSampleCacheTest, ADamagedEntryIsDecodedAgainAndWrittenWhole) {
  struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
  };
  const std::vector<Damage> damages = {
      {"one frame's byte", [](std::string& bytes) { bytes[bytes.size() - 7] ^= 0x10; }},
      {"cut short", [](std::string& bytes) { bytes.resize(bytes.size() - 4); }},
      {"longer", [](std::string& bytes) { bytes += "more"; }},
      {"header only", [](std::string& bytes) { bytes.resize(sizeof(DecodedSampleFile::Header)); }},
      {"empty", [](std::string& bytes) { bytes.clear(); }},
      {"another layout", [](std::string& bytes) { bytes[7] = '9'; }},
      {"another recording's", [](std::string& bytes) { bytes[8] ^= 1; }},
      {"a frame count that fits no file", [](std::string& bytes) { bytes[32] = '\x7f'; }},
  };
  load(cache);
  const fs::path entry = entries().at(0);
  const std::string intact = readBytes(entry);
  for (const Damage& damage : damages) {
    std::string bytes = intact;
    damage.apply(bytes);
    writeBytes(entry, bytes);
    decodings = 0;
    const auto sample = load(cache);
    ASSERT_TRUE(sample) << damage.name;
    EXPECT_EQ(decodings, 1) << damage.name;
    expectFrames(*sample, *frames(5000));
    EXPECT_EQ(readBytes(entry), intact) << damage.name;
  }
}

TEST_F(DecodedSampleCacheTest, WithoutAWritableFolderEveryLoadDecodes) {
  writeBytes(folder.path() / "cache", "a file where the folder would go");
  for (const DecodedSampleCache& uncached : {cache, DecodedSampleCache(std::nullopt)}) {
    decodings = 0;
    expectFrames(*load(uncached), *frames(5000));
    expectFrames(*load(uncached), *frames(5000));
    EXPECT_EQ(decodings, 2);
  }
}

TEST_F(DecodedSampleCacheTest, DecodingFailuresAndUnplayableBuffersAreNotKept) {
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
