/*
 * Checks how a playback position and its snapshot become the status line and the JSON line of
 * `play`, and how the reason for an ending is reworded. The position supplies a zero-based bar
 * index and MIDI notes, while the snapshot supplies the chord names and the key that decides the
 * spelling. The expected texts are written out in full, so a change in spacing or separators fails
 * here.
 */
#include "PlayStatus.h"

#include "playback/NativeAudioEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemtrio {

namespace {

// Fills in what the status needs, chord names and a tonic, and leaves the rest of the snapshot at
// its defaults.
ProgressionPlaybackSnapshot progression(const std::vector<std::string>& chords, const std::string& keyTonic) {
  ProgressionPlaybackSnapshot snapshot;
  for (const std::string& chord : chords) {
    ProgressionStep step;
    step.name = chord;
    snapshot.steps.push_back(step);
  }
  snapshot.key.tonic = keyTonic;
  return snapshot;
}

} // namespace

// The status line of `play`: the bar of the progression, its chord, the accompaniment spelled in the key, and the
// melody after a bar.
TEST(PlayStatus, TheLineNamesTheBarTheChordAndTheSoundingNotes) {
  struct Case {
    ProgressionPosition position;
    std::string line;
  };
  const ProgressionPlaybackSnapshot song = progression({"C", "Am", "Bb", "G7"}, "F");
  // In the third case index 2 prints as bar 3, and 82 is in both lists but is printed just once,
  // after the bar. The key of F turns 58 into Bb3 rather than A#3.
  const std::vector<Case> cases = {
      {{0, {}, {}}, "Bar 1/4  C"},
      {{1, {57, 60, 64}, {}}, "Bar 2/4  Am  A3 C4 E4"},
      {{2, {58, 62, 65, 82}, {82}}, "Bar 3/4  Bb  Bb3 D4 F4 | Bb5"},
      {{3, {}, {79}}, "Bar 4/4  G7 | G5"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlayStatus::line(c.position, song), c.line);
}

TEST(PlayStatus, TheJsonLineCarriesTheTimeTheBarTheChordAndTheNotes) {
  const ProgressionPlaybackSnapshot song = progression({"C", "G"}, "C");
  // Unlike the text line, the JSON keeps 79 in both lists and leaves the bar index zero-based.
  EXPECT_EQ(PlayStatus::json({1, {55, 59, 62, 79}, {79}}, song, 12.5).dump(),
            R"({"time":12.5,"barIndex":1,"chord":"G","sounding":[55,59,62,79],"melody":[79]})");
}

// Why playback ended, as the command says it: never the app's advice to tap its Play button.
TEST(PlayStatus, EndingsAreToldInTheCommandsOwnWords) {
  // Two reasons come straight from the engine's errors, so new wording there is checked here too.
  for (const std::string& reason : std::vector<std::string>{"Playback could not keep up. Tap Play to restart.",
                                                            "Ukulele samples are not loaded yet. Try Play again.",
                                                            NativeAudioEngine::outputUnavailable.localizedDescription(),
                                                            NativeAudioEngine::pianoNotLoaded.localizedDescription()}) {
    const std::string said = PlayStatus::endedBecause(reason);
    EXPECT_EQ(said.find("Play"), std::string::npos) << said;
    EXPECT_EQ(said.find("Zemtrio"), std::string::npos) << said;
  }
  EXPECT_EQ(PlayStatus::endedBecause("Playback could not keep up. Tap Play to restart."),
            "the sound could not be prepared in time (the computer was too busy); playback ended");
  // A reason that is not recognised passes through unchanged.
  EXPECT_EQ(PlayStatus::endedBecause("the server said no"), "the server said no");
}

} // namespace zemtrio
