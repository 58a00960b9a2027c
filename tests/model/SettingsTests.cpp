// The settings: each one changes what it should, at once, and is still set when the app is opened again.

#include "Story.h"

namespace zemtrio {

namespace {

// Taps a chord on screen and reads its name, leaving the screen as it was.
std::string nameOfTapped(Story& story, const std::vector<int>& keys) {
  // Keys still down from before would be read together with the new ones, so the input is cleared
  // before the tap.
  story.model().resetInput();
  story.tap(keys);
  // The name must be read before the reset below clears the tapped keys.
  const std::string name = story.shownChord();
  story.model().resetInput();
  return name;
}

} // namespace

TEST(Settings, EverySettingTakesEffectAndSurvivesReopening) {
  // Each check runs twice: right after its own change, and again after reopening, when the changes
  // of all cases are in force together. A new case must therefore not undo what another one
  // checks.
  struct Case {
    const char* what;
    std::function<void(AppSettings&)> change;
    std::function<void(Story&)> check;
  };
  // 70 and 73 are black keys, so the same chord can be named A#m or Bbm and shows which spelling
  // is in use.
  const std::vector<int> bFlatMinor = {70, 73, 77};
  const std::vector<Case> cases = {
      {"scale degrees shown", [](AppSettings& s) { s.showScaleDegrees = true; },
       [](Story& story) { EXPECT_TRUE(story.model().settings().showScaleDegrees); }},
      {"flats", [](AppSettings& s) { s.accidental = AccidentalPreference::flat; },
       [&](Story& story) {
         // The story is still in its default key of C; preferring flats makes names follow F
         // instead, and the chord that read A#m before any change now reads Bbm.
         EXPECT_EQ(story.model().effectiveSpellingKey(), "F");
         EXPECT_EQ(story.model().listen().keyTonic, "F") << "the listener spells alike";
         EXPECT_EQ(nameOfTapped(story, bFlatMinor), "Bbm");
       }},
      {"accompaniment style", [](AppSettings& s) { s.playStyle = PianoPlayStyle::blockArpeggioTwo; },
       [](Story& story) { EXPECT_EQ(story.model().progressionSnapshot().style, PianoPlayStyle::blockArpeggioTwo); }},
      {"solo difficulty", [](AppSettings& s) { s.difficulty = Difficulty::advanced; },
       [](Story& story) { EXPECT_EQ(story.model().progressionSnapshot().difficulty, Difficulty::advanced); }},
      {"solo repeats", [](AppSettings& s) { s.soloLoop = SoloLoop::fourTimes; },
       [](Story& story) { EXPECT_EQ(story.model().progressionSnapshot().soloLoop, SoloLoop::fourTimes); }},
      {"listening", [](AppSettings& s) { s.listenEnabled = true; },
       [](Story& story) { EXPECT_TRUE(story.model().listen().enabled); }},
      {"no count-in", [](AppSettings& s) { s.countInEnabled = false; },
       [](Story& story) { EXPECT_FALSE(story.looper().countInEnabled()); }},
      {"quantization strength", [](AppSettings& s) { s.quantizationStrength = 0.75; },
       [](Story& story) { EXPECT_EQ(story.model().settings().quantizationStrength, 0.75); }},
      {"recorded audio alignment beyond its limit",
       [](AppSettings& s) { s.audioLatencyFineAdjustmentMilliseconds = 250; },
       [](Story& story) {
         EXPECT_EQ(story.model().settings().audioLatencyFineAdjustmentMilliseconds, 250) << "kept as set";
       }},
      {"ukulele style", [](AppSettings& s) { s.ukuleleStyleSetting = UkuleleStyle::fingerpick; },
       [](Story& story) { EXPECT_EQ(story.model().progressionSnapshot().ukuleleStyle, UkuleleStyle::fingerpick); }},
      {"a keyboard audio source",
       [](AppSettings& s) {
         // The mode and the source name are separate settings, but the backend gets them as one
         // choice, so both are set here.
         s.keyboardAudio = KeyboardAudioSetting::source;
         s.keyboardAudioSource = "Scarlett 2i2 USB";
       },
       [](Story& story) {
         EXPECT_EQ(story.session.server().keyboardAudioChoice(),
                   (KeyboardAudioChoice{KeyboardAudioChoice::Mode::source, "Scarlett 2i2 USB"}))
             << "the backend follows it";
       }},
      {"no sound", [](AppSettings& s) { s.soundEnabled = false; },
       [](Story& story) {
         story.session.unplug();
         story.session.plugKeyboard();
         // Reading the loudest sample also discards what was heard so far, so the later reading
         // covers just the taps made in this check.
         story.loudestHeard();
         // Taken after the keyboard is plugged in again, so messages sent on connecting are not
         // counted as notes of the tap.
         const std::size_t mark = story.keyboardMark();
         nameOfTapped(story, {60});
         story.wait(0.3);
         EXPECT_TRUE(story.notesSince(mark).empty()) << "a tap is silent on the keyboard";
         // With the keyboard gone, the speakers are the output left to check.
         story.session.unplug();
         nameOfTapped(story, {62});
         story.wait(0.3);
         EXPECT_LT(story.loudestHeard(), 0.0001F) << "and through the speakers";
         // Leaves the keyboard connected, as the check expects to find it when it runs again after
         // reopening.
         story.session.plugKeyboard();
       }},
  };

  Story story;
  // Taken before any change, this gives the flats case something to differ from.
  EXPECT_EQ(nameOfTapped(story, bFlatMinor), "A#m") << "by default the key of C spells with sharps";
  // Starts from the defaults and collects the changes one by one. Comparing the whole struct after
  // each case also shows that a change left the other settings alone.
  AppSettings expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    story.model().updateSettings(c.change);
    c.change(expected);
    EXPECT_EQ(story.model().settings(), expected);
    c.check(story);
  }
  // Gives the last changes time to reach the store; the restart reads them back from there.
  story.wait(0.2);
  story.restart();
  EXPECT_EQ(story.model().settings(), expected);
  // The changes are not applied again here, so what the checks see comes from the reopened
  // settings.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("reopened: ") + c.what);
    c.check(story);
  }
}

TEST(Settings, SharpsAndTheKeysOwnSpellingNameBlackKeyChords) {
  struct Case {
    AccidentalPreference accidental;
    KeyState key;
    const char* name;
  };
  // In the first two rows the preference overrides the key: F major gives Bbm when left to itself,
  // as the third row shows, but A#m when sharps are chosen. With the automatic setting the key
  // decides.
  const Case cases[] = {
      {AccidentalPreference::sharp, {"F", KeyMode::major, false}, "A#m"},
      {AccidentalPreference::flat, {"G", KeyMode::major, false}, "Bbm"},
      {AccidentalPreference::automatic, {"F", KeyMode::major, false}, "Bbm"},
      {AccidentalPreference::automatic, {"D", KeyMode::minor, false}, "A#m"},
  };
  Story story;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(toString(c.accidental)) + " in " + c.key.tonic);
    // One story serves all the cases, so each sets both the key and the preference and nothing
    // carries over from the row before.
    story.model().setKey(c.key);
    story.model().updateSettings([&c](AppSettings& s) { s.accidental = c.accidental; });
    EXPECT_EQ(nameOfTapped(story, {70, 73, 77}), c.name);
  }
}

TEST(Settings, TheChosenKeyboardIsRememberedAndAutomaticChoiceForgetsIt) {
  Story story;
  ASSERT_TRUE(story.model().midi().connectedDevice());
  // A copy, so the id can still be compared after the restart has replaced the model's state.
  const MIDIDevice keyboard = *story.model().midi().connectedDevice();
  story.model().selectMIDIDevice(keyboard);
  // The choice is held in two places, the saved settings and the MIDI side's preferred id. They
  // must agree, both now and after reopening.
  EXPECT_EQ(story.model().settings().preferredMIDIDeviceID, keyboard.id);
  EXPECT_EQ(story.model().midi().preferredUniqueID(), keyboard.id);
  story.wait(0.2);

  story.restart();
  EXPECT_EQ(story.model().settings().preferredMIDIDeviceID, keyboard.id);
  EXPECT_EQ(story.model().midi().preferredUniqueID(), keyboard.id);

  // No device means the automatic choice: it clears the id in both places, while the keyboard
  // itself is connected again below.
  story.model().selectMIDIDevice(std::nullopt);
  EXPECT_FALSE(story.model().settings().preferredMIDIDeviceID);
  EXPECT_FALSE(story.model().midi().preferredUniqueID());
  story.wait(0.2);
  ASSERT_TRUE(story.model().midi().connectedDevice()) << "the automatic choice finds the keyboard";
  EXPECT_EQ(story.model().midi().connectedDevice()->name, HeadlessModel::keyboardName);
  // A second reopening shows that forgetting was saved too, and that the old id does not come back
  // from the file.
  story.restart();
  EXPECT_FALSE(story.model().settings().preferredMIDIDeviceID);
  EXPECT_FALSE(story.model().midi().preferredUniqueID());
}

} // namespace zemtrio
