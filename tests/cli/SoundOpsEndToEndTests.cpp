// Runs of the built zemtrio-cli's render command over the generated samples: what it writes and its exit codes.

#include "platform/audiofile/AudioFileReader.h"

#include "platform/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace zemtrio {

namespace {

// Frames per second of a bounce when no --rate is given; expected lengths are seconds times this.
constexpr double rate = 44100;

// Runs the binary through the shell (arguments are fixed test texts) with stdout and stderr discarded.
int run(const std::string& arguments) {
  // system returns a wait status and not the exit code, so it has to be unpacked. A run ended by a
  // signal gives -1 and cannot pass for the exit codes 1 or 2 that tests expect.
  const int status = std::system((std::string("'") + ZEMTRIO_CLI_PATH + "' " + arguments + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Root mean square over all channels of the frames from `from` up to but not including `to`. The
// range must not be empty, as its length is the divisor, and must lie within the buffer.
double rms(const PCMBuffer& buffer, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t c = 0; c < buffer.format().channelCount; ++c)
    for (std::size_t i = from; i < to; ++i) sum += buffer.channel(c)[i] * buffer.channel(c)[i];
  return std::sqrt(sum / static_cast<double>((to - from) * buffer.format().channelCount));
}

std::string contents(const std::filesystem::path& file) {
  // Binary mode keeps the bytes as they are, since tests compare whole files.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Each test renders with a decoded sample cache of its own, empty at first.
class RenderCommand : public testing::Test {
protected:
  // folder_ is a member and so already exists when this body runs. The variable is set in the test
  // process and inherited by each binary started later; the 1 replaces a value left by an earlier
  // test.
  RenderCommand() { setenv("XDG_CACHE_HOME", file("cache").c_str(), 1); }

  std::filesystem::path file(const std::string& name) const { return folder_.path() / name; }

private:
  TemporaryDirectory folder_;
};

} // namespace

// 8 bars at 120 bpm are 16 s; the last block chord is released at 15.916 s and fades for 0.5 s.
TEST_F(RenderCommand, EightBarsWithMelodyAreSixteenSecondsAndTheLastRelease) {
  ASSERT_EQ(run("render --bars 8 --melody --out '" + file("x.wav").string() + "' C G Am F"), 0);
  AudioFileReader reader(file("x.wav"));
  EXPECT_EQ(reader.processingFormat(), (AudioFormat{rate, 2}));
  // The last bar starts at 14 s and its latest chord note ends 1.916 s into it, which with the
  // fade makes 16.416 s, or 723946 frames after rounding.
  EXPECT_EQ(reader.length(), std::llround(16.416 * rate));
  const PCMBuffer audio = reader.readAll();
  const auto second = static_cast<std::size_t>(rate);
  EXPECT_GT(rms(audio, 0, 16 * second), 0.01);
  EXPECT_LT(rms(audio, audio.frameLength() - second / 20, audio.frameLength()), 0.001); // the fade's end
}

// At a server's rate the same bars last as long, in as many more frames.
TEST_F(RenderCommand, AtAnotherRateTheBounceLastsAsLong) {
  ASSERT_EQ(run("render --bars 8 --melody --rate 48000 --out '" + file("x.wav").string() + "' C G Am F"), 0);
  AudioFileReader reader(file("x.wav"));
  EXPECT_EQ(reader.processingFormat(), (AudioFormat{48'000, 2}));
  EXPECT_EQ(reader.length(), std::llround(16.416 * 48'000));
}

TEST_F(RenderCommand, SixteenBitWaveAndM4aHoldTheSameBounce) {
  ASSERT_EQ(run("render --format 16 --out '" + file("x.wav").string() + "' C G"), 0);
  ASSERT_EQ(run("render --out '" + file("x.m4a").string() + "' C G"), 0);
  AudioFileReader wave(file("x.wav"));
  AudioFileReader aac(file("x.m4a"));
  // Two bars by default (one per chord) and the release.
  EXPECT_EQ(wave.length(), std::llround(4.416 * rate));
  // AAC codes fixed blocks of frames, so equal lengths hold only when the coder's padding is not
  // counted as audio.
  EXPECT_EQ(aac.length(), wave.length());
  // A 44-byte header, then 4 bytes per frame: two channels of two bytes. An extra chunk in the
  // file would break this equality.
  EXPECT_EQ(std::filesystem::file_size(file("x.wav")), 44u + static_cast<std::uintmax_t>(wave.length()) * 4u);
  EXPECT_GT(rms(aac.readAll(), 0, 4 * 44100), 0.01);
}

// The same bounce in every kind of file: FLAC keeps it to 24 bits, the two lossy coders close to it, each as long
// as the float WAV of its rate (Opus runs at 48 kHz only).
TEST_F(RenderCommand, FlacOpusAndM4aHoldTheSameBounceAsTheWave) {
  struct Case {
    const char* name;
    const char* rateOption;
    double signalToNoiseAtLeast; // dB; 0: within a 24-bit step
  };
  // The rate option goes to the reference WAV only. The coded file is rendered without one, so the
  // Opus case also checks that 48 kHz is chosen by itself.
  const Case cases[] = {{"x.flac", "", 0}, {"x.m4a", "", 20}, {"x.opus", "--rate 48000 ", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run(std::string("render --bars 4 --melody ") + c.rateOption + "--out '" + file("x.wav").string() +
                  "' C G Am F"),
              0);
    ASSERT_EQ(run(std::string("render --bars 4 --melody --out '") + file(c.name).string() + "' C G Am F"), 0);
    const PCMBuffer wave = AudioFileReader(file("x.wav")).readAll();
    const PCMBuffer coded = AudioFileReader(file(c.name)).readAll();
    // These must stop the test, because the loops below index both buffers with the wave's channel
    // count and length.
    ASSERT_EQ(coded.format(), wave.format());
    ASSERT_EQ(coded.frameLength(), wave.frameLength());
    double signal = 0;
    double noise = 0;
    float largest = 0;
    for (std::size_t channel = 0; channel < wave.format().channelCount; ++channel)
      for (std::size_t i = 0; i < wave.frameLength(); ++i) {
        // Frames are compared at equal positions, so a coder delay left in the audio would show up
        // as noise even if the sound were right.
        const float difference = coded.channel(channel)[i] - wave.channel(channel)[i];
        signal += wave.channel(channel)[i] * wave.channel(channel)[i];
        noise += difference * difference;
        largest = std::max(largest, std::fabs(difference));
      }
    if (c.signalToNoiseAtLeast == 0) {
      // 2^-23 is one 24-bit step on a scale from -1 to 1.
      EXPECT_LE(largest, std::ldexp(1.0F, -23));
      EXPECT_LT(std::filesystem::file_size(file(c.name)), std::filesystem::file_size(file("x.wav")) / 2);
    } else {
      // In decibels of energy: 20 dB allows noise of a hundredth of the signal, 12 dB about a
      // sixteenth.
      EXPECT_GE(10 * std::log10(signal / noise), c.signalToNoiseAtLeast);
    }
  }
}

TEST_F(RenderCommand, SameOptionsGiveTheSameFileAndAnotherSeedAnotherMelody) {
  const auto bounce = [&](const std::string& name, const std::string& seed) {
    // The accompaniment is off so that a difference between seeds can come only from the melody.
    // Equal bytes for equal seeds also mean that nothing in the file may depend on when it was
    // written.
    return run("render --bars 4 --melody --no-accompaniment --difficulty advanced --format 16 --seed " + seed +
               " --out '" + file(name).string() + "' Am F C G");
  };
  ASSERT_EQ(bounce("a.wav", "7"), 0);
  ASSERT_EQ(bounce("b.wav", "7"), 0);
  ASSERT_EQ(bounce("c.wav", "8"), 0);
  EXPECT_EQ(contents(file("a.wav")), contents(file("b.wav")));
  EXPECT_NE(contents(file("a.wav")), contents(file("c.wav")));
}

TEST_F(RenderCommand, TheDecodedSampleCacheGivesTheSameBounceAndIsWrittenAgainWhereDamaged) {
  const auto bounce = [&](const std::string& name) {
    return run("render --bars 2 --melody --format 16 --seed 3 --out '" + file(name).string() + "' C G");
  };
  // The order of the runs matters: this one starts with an empty cache and fills it, the second
  // finds it filled, and the third finds two entries damaged.
  ASSERT_EQ(bounce("decoded.wav"), 0);
  const std::filesystem::path entries = file("cache") / "Zemtrio" / "Samples";
  std::vector<std::filesystem::path> written;
  for (const auto& entry : std::filesystem::directory_iterator(entries)) written.push_back(entry.path());
  // Two entries are damaged below, so at least one more stays intact beside them.
  ASSERT_GE(written.size(), 3u);
  ASSERT_EQ(bounce("cached.wav"), 0);
  EXPECT_EQ(contents(file("cached.wav")), contents(file("decoded.wav")));
  const std::string intact = contents(written[0]);
  std::filesystem::resize_file(written[0], std::filesystem::file_size(written[0]) / 2);
  // Opening with `in` as well keeps the existing content, where a plain ofstream would empty the
  // file. Only the first 7 bytes change and the size stays, a different damage from the halved
  // file above.
  std::ofstream(written[1], std::ios::binary | std::ios::in).write("garbage", 7);
  ASSERT_EQ(bounce("repaired.wav"), 0);
  EXPECT_EQ(contents(file("repaired.wav")), contents(file("decoded.wav")));
  // The right sound alone would not show a repair, as the samples could be decoded afresh each
  // time; the entry itself must be back to its old bytes.
  EXPECT_EQ(contents(written[0]), intact);
}

TEST_F(RenderCommand, UkuleleStylesSound) {
  for (const char* style : {"strum", "island", "fingerpick"}) {
    ASSERT_EQ(run(std::string("render --instrument ukulele --ukulele-style ") + style + " --bpm 90 --out '" +
                  file("u.wav").string() + "' C G"),
              0)
        << style;
    // Each style writes over the same file, so it is read back before the next round.
    const PCMBuffer audio = AudioFileReader(file("u.wav")).readAll();
    EXPECT_GT(rms(audio, 0, audio.frameLength()), 0.003) << style;
  }
}

TEST_F(RenderCommand, BadUsageExitsWithTwoAndAnUnwritableFileWithOne) {
  const std::string out = " --out '" + file("x.wav").string() + "'";
  // Some cases are wrong only in combination: --no-accompaniment without --melody leaves nothing
  // to play, and --format 16 is accepted for a WAV but not for an M4A. The rates 7999 and 192001
  // sit just outside the accepted range.
  const std::string badUsage[] = {
      "render" + out,
      "render C",
      "render --out '" + file("x.mp3").string() + "' C",
      "render" + out + " C Hm7",
      "render" + out + " --style waltz C",
      "render" + out + " --bars 0 C",
      "render" + out + " --bars many C",
      "render" + out + " --bpm fast C",
      "render" + out + " --format 24 C",
      "render --format 16 --out '" + file("x.m4a").string() + "' C",
      "render" + out + " --key D C",
      "render" + out + " --key D --mode dorian C",
      "render" + out + " --no-accompaniment C",
      "render" + out + " --seed -1 C",
      "render" + out + " --loud C",
      "render" + out + " --rate 7999 C",
      "render" + out + " --rate 192001 C",
      "render" + out + " --rate fast C",
      "render --out '" + file("x.ogg").string() + "' C",
      "render --rate 44100 --out '" + file("x.opus").string() + "' C",
  };
  for (const std::string& arguments : badUsage) EXPECT_EQ(run(arguments), 2) << arguments;
  // Options and chords are checked before the output is opened, so a refused command leaves no
  // file behind.
  EXPECT_FALSE(std::filesystem::exists(file("x.wav")));
  // These commands are well formed and fail only when writing, which is why they exit with 1 and
  // not 2. Both sample formats are tried.
  EXPECT_EQ(run("render --out /nonexistent/folder/x.wav C"), 1);
  EXPECT_EQ(run("render --format 16 --out /nonexistent/folder/x.wav C"), 1);
}

// Refused before any server is looked for.
TEST(PlayCommand, BadUsageExitsWithTwo) {
  // The ukulele case combines two options that are refused together.
  const std::string badUsage[] = {
      "play",
      "play Hm7",
      "play --bars 0 C",
      "play --bars 10001 C",
      "play --style waltz C",
      "play --instrument ukulele --midi-out piano C",
      "play --midi-out C",
      "play --loud C",
  };
  for (const std::string& arguments : badUsage) EXPECT_EQ(run(arguments), 2) << arguments;
}

} // namespace zemtrio
