/*
 * Checks how a capture source is matched to a keyboard and how the user's choice then picks one
 * source or none. Matching weighs card numbers and names; choosing applies that match in automatic
 * mode, looks a source up by name when one was picked, and otherwise yields nothing. Both are
 * called statically on plain values, so no audio server is needed.
 */
#include "platform/backend/KeyboardAudio.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

TEST(KeyboardAudio, ASourceIsTheKeyboardsOnlyWhenItBelongsToItsDevice) {
  struct Case {
    const char* what;
    std::string keyboard;
    std::optional<int> keyboardCard;
    std::string source;
    std::optional<int> sourceCard;
    bool belongs;
  };
  // Card numbers decide when both sides have one: card 2 against 2 belongs despite unlike names, 2
  // against 3 does not despite like ones. Otherwise names decide, by whole words and regardless of
  // case. A word mixing letters and digits, such as P-125, is enough alone; a bare number or the
  // vendor's word is not.
  const std::vector<Case> cases{
      {"named after the keyboard", "USB Keyboard", std::nullopt, "USB Keyboard Audio", std::nullopt, true},
      {"the keyboard's name alone", "Digital Piano", std::nullopt, "Digital Piano", std::nullopt, true},
      {"in another case", "digital piano", std::nullopt, "Digital Piano Analog Stereo", std::nullopt, true},
      {"its model number", "Yamaha P-125", std::nullopt, "P-125 Analog Stereo", std::nullopt, true},
      {"a longer word is another name", "USB Key", std::nullopt, "USB Keyboard Audio", std::nullopt, false},
      {"a laptop's microphone", "Yamaha P-125", std::nullopt, "Built-in Audio Analog Stereo", std::nullopt, false},
      {"jackd's own capture ports", "USB Keyboard", std::nullopt, "system", std::nullopt, false},
      {"a plain number is no model", "KeyStep 32", std::nullopt, "Webcam 32 Mono", std::nullopt, false},
      {"a vendor alone is not the device", "Yamaha P-125", std::nullopt, "Yamaha Steinberg UR22", std::nullopt, false},
      {"the same card", "Digital Piano", 2, "Built-in Audio", 2, true},
      {"another card, however named", "USB Keyboard", 2, "USB Keyboard Audio", 3, false},
      {"a card on one side only: by name", "USB Keyboard", 2, "USB Keyboard Audio", std::nullopt, true},
      {"no keyboard name", "", std::nullopt, "USB Keyboard Audio", std::nullopt, false},
  };
  // The lists between name and card stay empty, so the result rests on names and cards.
  for (const Case& c : cases)
    EXPECT_EQ(KeyboardAudio::belongsTo({c.source, {}, c.sourceCard, false}, {c.keyboard, {}, c.keyboardCard}),
              c.belongs)
        << c.what;
  // Model and card both match here, which leaves the monitor flag as the reason for refusal.
  EXPECT_FALSE(KeyboardAudio::belongsTo({"P-125 Analog Stereo", {}, 2, true}, {"Yamaha P-125", {}, 2}))
      << "the monitor of the keyboard's own speakers is what we play";
}

TEST(KeyboardAudio, TheChoicePicksTheSourceByNameByTheKeyboardOrNone) {
  // The unrelated source comes first, so falling back to the first entry would show up in the
  // cases that expect none.
  const std::vector<CaptureSource> sources{
      {"system", {"system:capture_1", "system:capture_2"}, std::nullopt, false},
      {"USB Keyboard Audio", {"USB:capture_FL", "USB:capture_FR"}, std::nullopt, false}};
  const KeyboardIdentity keyboard{"USB Keyboard", {}, std::nullopt};
  const KeyboardIdentity another{"Arturia KeyStep", {}, std::nullopt};
  using Mode = KeyboardAudioChoice::Mode;
  // The choice as a mode and a name: GCC 12 at -O3 takes a braced KeyboardAudioChoice in a table for uninitialized.
  struct Case {
    const char* what;
    Mode mode;
    const char* picked;
    std::optional<KeyboardIdentity> keyboard;
    std::optional<std::string> source;
  };
  // A picked source that is absent gives none, even though the keyboard's own is in the list: an
  // explicit pick is not replaced by the automatic match.
  const std::vector<Case> cases{
      {"automatic: the keyboard's own", Mode::automatic, "", keyboard, "USB Keyboard Audio"},
      {"automatic: a keyboard without audio records none", Mode::automatic, "", another, std::nullopt},
      {"automatic without a keyboard", Mode::automatic, "", std::nullopt, std::nullopt},
      {"none, even with the keyboard's own", Mode::none, "", keyboard, std::nullopt},
      {"picked by name, whatever the keyboard", Mode::source, "system", another, "system"},
      {"picked without a keyboard", Mode::source, "system", std::nullopt, "system"},
      {"picked and gone", Mode::source, "Scarlett 2i2", keyboard, std::nullopt},
  };
  for (const Case& c : cases) {
    const KeyboardAudioChoice choice{c.mode, c.picked};
    const std::optional<CaptureSource> found = KeyboardAudio::sourceFor(choice, c.keyboard, sources);
    // An empty result is mapped to nullopt before the name is read, so finding nothing compares
    // equal to an expected nullopt.
    EXPECT_EQ(found ? std::optional(found->name) : std::nullopt, c.source) << c.what;
  }
}

} // namespace zemtrio
