#include "theory/KeyEngine.h"

#include "theory/TheoryPrinters.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

KeyState key(const char* tonic, KeyMode mode) { return KeyState{tonic, mode, false}; }

} // namespace

TEST(KeyEngine, BestKeyOfTheWorkedExamples) {
  const std::pair<std::vector<std::string>, KeyState> cases[] = {
      {{}, key("C", KeyMode::major)},
      {{"C", "F", "G"}, key("C", KeyMode::major)},
      {{"Bb", "Eb", "F"}, key("Bb", KeyMode::major)},
      {{"Am", "F", "C", "G"}, key("A", KeyMode::minor)},
      {{"C", "Am"}, key("C", KeyMode::major)},
      {{"Am", "C"}, key("A", KeyMode::minor)},
      {{"Am", "Dm", "E"}, key("A", KeyMode::minor)},
      {{"F#m", "D", "A", "E"}, key("Gb", KeyMode::minor)},
      {{"Dm", "G7", "Cmaj7"}, key("C", KeyMode::major)},
      {{"Cfoo", "G"}, key("C", KeyMode::major)},
      {{"Hm", "G"}, key("C", KeyMode::major)},
      {{"Hm"}, key("C", KeyMode::major)},
      {{"Db", "Gb", "Ab"}, key("Db", KeyMode::major)},
      {{"C#", "F#", "G#"}, key("Db", KeyMode::major)},
      {{"E", "A", "B"}, key("E", KeyMode::major)},
      {{"Ebm", "Abm", "Bb"}, key("Eb", KeyMode::minor)},
      {{"G", "C", "D"}, key("G", KeyMode::major)},
      {{"Em", "C", "G", "D"}, key("E", KeyMode::minor)},
      {{"Am7/G", "D7/F#"}, key("E", KeyMode::minor)}, // G major and E minor tie; the lower tonic wins
      {{"G", "Am7/G", "D7/F#"}, key("G", KeyMode::major)},
  };
  for (const auto& [names, expected] : cases) {
    std::string text;
    for (const auto& name : names) text += name + " ";
    EXPECT_EQ(KeyEngine::bestKey(names), expected) << text;
  }
}

TEST(KeyEngine, CfooCountsOnlyItsRoot) {
  // Cfoo contributes C alone. With G: C major and G major both hold C G B D and the first-chord bonus decides.
  EXPECT_EQ(KeyEngine::bestKey({"Cfoo", "G"}), key("C", KeyMode::major));
  // With G and D (F#): E minor (G major's tones, lower tonic) holds all 7 members, C major 6 plus the bonus.
  EXPECT_EQ(KeyEngine::bestKey({"Cfoo", "G", "D"}), key("E", KeyMode::minor));
  EXPECT_EQ(KeyEngine::bestKey({"Gfoo"}), key("G", KeyMode::major));
}

TEST(KeyEngine, TiesGoToTheLowerTonicUnlessTheFirstChordDecides) {
  // G major and E minor hold all twelve members; C major misses F# even with the bonus.
  EXPECT_EQ(KeyEngine::bestKey({"C", "G", "D", "Em"}), key("E", KeyMode::minor));
  EXPECT_EQ(KeyEngine::bestKey({"G", "C", "D", "Em"}), key("G", KeyMode::major));
  // Major before minor on the same tonic: a lone C sits in C major and C minor alike.
  EXPECT_EQ(KeyEngine::bestKey({"Cfoo"}), key("C", KeyMode::major));
}

TEST(KeyEngine, InfersFromOneChord) {
  const std::pair<std::optional<std::string>, KeyState> cases[] = {
      {"Am7", key("A", KeyMode::minor)},        {"Cmaj7", key("C", KeyMode::major)}, {"Bdim", key("B", KeyMode::major)},
      {"Bm7b5", key("B", KeyMode::major)},      {"Ebm", key("D#", KeyMode::minor)},  {"Bb", key("Bb", KeyMode::major)},
      {std::nullopt, key("C", KeyMode::major)}, {"Bbm", key("A#", KeyMode::minor)},  {"Bb7", key("Bb", KeyMode::major)},
      {"C#", key("C#", KeyMode::major)},        {"Hm", key("C", KeyMode::major)},    {"", key("C", KeyMode::major)},
      {"Dm/F", key("D", KeyMode::minor)},       {"Gm9", key("G", KeyMode::minor)},   {"Fm6", key("F", KeyMode::minor)},
      {"Dmaj9", key("D", KeyMode::major)},      {"Cdim7", key("C", KeyMode::major)}, {"G7", key("G", KeyMode::major)},
      {"Asus4", key("A", KeyMode::major)},      {"Cb", key("B", KeyMode::major)},    {"B#m", key("C", KeyMode::minor)},
      {"Cmfoo", key("C", KeyMode::minor)},      {"Db", key("Db", KeyMode::major)},   {"Gbm", key("F#", KeyMode::minor)},
  };
  for (const auto& [name, expected] : cases) {
    const auto inferred = name ? KeyEngine::infer(std::string_view(*name)) : KeyEngine::infer(std::nullopt);
    EXPECT_EQ(inferred, expected) << name.value_or("<nothing>");
    EXPECT_FALSE(inferred.locked);
  }
}

} // namespace zemtrio
