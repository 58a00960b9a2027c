#pragma once

#include "PartMessage.h"
#include "platform/audiofile/AudioFileReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace zemtrio {

// The keyboard's sound that `zemtrio-cli record --audio` keeps with the take as a stem, whatever the server.
namespace StemExpectations {

// The store and the temporary folder of the commands run from now on, inside `folder`: the files a take's sound is
// captured in are then its own (a Zemtrio that starts clears every capture file in its temporary folder).
inline void keepTakesIn(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "tmp");
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  setenv("TMPDIR", (folder / "tmp").c_str(), 1);
}

// Middle C struck at each onset (seconds from the part's start) and let go a tenth of a second later.
inline std::vector<PartMessage> shortNotes(const std::vector<double>& onsets) {
  std::vector<PartMessage> part;
  for (const double onset : onsets) {
    part.push_back({onset, {0x90, 60, 100}});
    part.push_back({onset + 0.1, {0x80, 60, 0}});
  }
  return part;
}

// The take (`loop`, as record --json prints it, saved in the store at `store`) plays back from its one stem, which
// is `seconds` long. The first attack is loop time zero (and is faded in from what rang past the end); each other
// lands on its frame, counted from the first where the keyboard placed the notes (`noteOnFrames`, on the keyboard's
// clock). `context` says what the server did, for a failure.
inline void expectEveryAttackOnItsFrame(const nlohmann::json& loop, const std::filesystem::path& store, double rate,
                                        double seconds, const std::vector<std::int64_t>& noteOnFrames,
                                        const std::string& context) {
  ASSERT_TRUE(loop.contains("audioStems")) << loop.dump();
  ASSERT_EQ(loop["audioStems"].size(), 1U);
  EXPECT_EQ(loop["playbackSource"], "audio");
  const nlohmann::json& stem = loop["audioStems"][0];
  const auto frames = static_cast<std::size_t>(std::lround(seconds * rate));
  EXPECT_EQ(stem["frameCount"], frames);
  const PCMBuffer sound = AudioFileReader(store / stem["relativeFilename"].get<std::string>()).readAll();
  ASSERT_EQ(sound.frameLength(), frames);
  const std::span<const float> left = sound.channel(0);
  for (std::size_t k = 1; k < noteOnFrames.size(); ++k) {
    const auto expected = static_cast<std::ptrdiff_t>(noteOnFrames[k] - noteOnFrames[0]);
    const auto from = left.begin() + expected - 300;
    const auto loudest = std::max_element(from, from + 600, [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_NEAR(static_cast<double>(loudest - left.begin()), static_cast<double>(expected), 1)
        << "attack " << k << "; " << context << ", offset " << stem["alignmentOffset"];
  }
}

} // namespace StemExpectations

} // namespace zemtrio
