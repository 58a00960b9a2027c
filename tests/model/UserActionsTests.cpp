// The table of user actions: every action reaches the model with its arguments, the actions that decide by the
// model's state decide as the buttons do, and arguments of the wrong kind, left out or naming nothing are refused
// in the words the batch interface gives.

#include "Story.h"

#include "model/UserActionRefusal.h"
#include "model/UserActions.h"

#include <set>

namespace zemtrio {

namespace {

using Arguments = std::vector<UserActionArgument>;
using Phase = LooperTransportState::Phase;

// Looks the action up by name and performs it on the story's model. The ASSERT macro returns from
// this helper alone, so after an unknown name the failure is recorded and the caller still goes on
// to its own checks. A refusal is not caught here: it leaves as an exception and fails the test
// that expected the action to work.
void perform(Story& story, std::string_view name, const Arguments& arguments = {}) {
  const UserAction* action = UserActions::find(name);
  ASSERT_NE(action, nullptr) << name;
  UserActions::perform(story.model(), *action, arguments);
  story.wait(0);
}

// The refusal of the action, or "(performed)".
std::string refusalOf(Story& story, std::string_view name, const Arguments& arguments) {
  const UserAction* action = UserActions::find(name);
  // An unknown name gets its own marker instead of a null dereference, so a misspelt action in a
  // table shows up as a wrong string in the comparison.
  if (action == nullptr) return "(no such action)";
  try {
    UserActions::perform(story.model(), *action, arguments);
  } catch (const UserActionRefusal& refusal) {
    // Only a refusal is turned into text. Another kind of exception passes through and fails the
    // test, so an unexpected error can't be mistaken for a refusal.
    return refusal.what();
  }
  return "(performed)";
}

// These three helpers fix which kind of value the argument holds. A whole number has to arrive as
// a 64-bit integer to count as one: {60.0} holds a double and is refused for "midi", though its
// value is whole.
UserActionArgument whole(std::int64_t value) { return {value}; }
UserActionArgument text(std::string value) { return {std::move(value)}; }
// Nests arguments inside one argument, for actions that take several positions. The
// deleteSavedProgressions case passes 0 and 5 with one progression saved and expects it to be
// performed, so a position past the end of the list is passed over there, not refused.
UserActionArgument list(Arguments values) { return {std::move(values)}; }

const Suggestion fourChord{"F", "IV"};

// The "axis" template gives C, G, Am, F in the key a story starts with. The cases below count on
// these four chords and their order, for instance when rewinding to position 1 leaves C and G.
void withProgression(Story& story) { story.model().applyTemplate(Story::libraryTemplate("axis")); }
void withSavedProgression(Story& story) {
  withProgression(story);
  story.model().saveCurrentProgression("Axis");
  story.wait(0.1);
}
// The assertion matters to the cases that stop playback: their check is that nothing plays, which
// would also hold if playback had never started.
void playing(Story& story) {
  withProgression(story);
  story.model().startProgressionPlayback();
  story.wait(0.2);
  ASSERT_TRUE(story.model().isProgressionPlaying());
}
// Leaves the looper playing a loop of one layer, named "Base", with the chords C and Am. Cases
// rely on that phase: one tap on play/pause from here ends in idle, and a cancelled overdub comes
// back to playing.
void withLoop(Story& story) {
  story.model().openLooper();
  story.recordCThenAm();
}
// Exactly one saved loop is asserted because callers go on to use entry 0 of the list, or to count
// from one, as duplicating does when it expects two.
void withSavedLoop(Story& story) {
  withLoop(story);
  story.model().saveCurrentLoop("Take");
  story.wait(0.2);
  ASSERT_EQ(story.model().savedLoops().size(), 1U);
}
// The saved loop changed in the looper, so that loading it asks first.
void awaitingLoad(Story& story) {
  withSavedLoop(story);
  // The mute serves both answers to the question. The saved copy is unmuted and the one in the
  // looper is muted, so after confirming the base layer must be unmuted and after cancelling it
  // must still be muted.
  story.looper().toggleMute(story.looper().currentLoop()->layers[0].id);
  story.model().loadLoop(story.model().savedLoops()[0]);
  ASSERT_TRUE(story.model().loopAwaitingConfirmation());
}
// Records a second layer with the single note 76 on top of the base. An overdub is first armed and
// starts later, so the helper waits for the overdubbing phase before pressing; the note is then
// pressed and released inside that pass. The times are upper limits for the waits, and the second
// wait lets the pass finish so that the new layer exists before the count of two is asserted.
void withOverdub(Story& story) {
  withLoop(story);
  story.looper().overdubTapped();
  ASSERT_TRUE(story.waitUntil([&story] { return story.looperPhase() == Phase::overdubbing; }, 4.5));
  story.wait(0.5);
  story.press({76});
  story.wait(0.5);
  story.release({76});
  ASSERT_TRUE(story.waitUntil([&story] { return story.looperPhase() == Phase::playing; }, 4));
  ASSERT_EQ(story.looper().currentLoop()->layers.size(), 2U);
}
// Leaves a quantization shown but not applied, which is the state that applying and cancelling
// both start from.
void previewing(Story& story) {
  withLoop(story);
  story.looper().previewQuantization(1);
  ASSERT_TRUE(story.looper().quantizationPreview());
}
// A loop whose base layer has recorded audio, loaded into the looper.
void withStemLoop(Story& story) {
  SavedLoop loop;
  loop.id = Uuid::random();
  loop.name = "With audio";
  loop.duration = 2;
  // The base layer is built before the stem, because the stem refers to it by id. In MIDI 0x90 is
  // a note on and 0x80 a note off, so its two events strike note 60 with velocity 100 at time 0
  // and release it at time 1, inside the loop's duration of 2.
  const LoopLayer base{
      Uuid::random(), "Base", {{Uuid::random(), 0, 0x90, 60, 100}, {Uuid::random(), 1, 0x80, 60, 0}}, false, true};
  loop.layers = {base};
  AudioStemReference stem;
  stem.id = Uuid::random();
  stem.layerID = base.id;
  // The path is made of the loop's id and the layer's id, so both have to be set by now. Nothing
  // here writes a file at that path; the loop carries only the reference.
  stem.relativeFilename = "Loops/" + loop.id.text() + "/" + base.id.text() + ".m4a";
  loop.audioStems = std::vector<AudioStemReference>{stem};
  story.model().openLooper();
  story.model().loadLoop(loop);
  story.wait(0.1);
}
// The order makes the error: the audio device is interrupted first, and only then is the
// progression told to play. The second of waiting leaves time for the message to appear, and the
// assertion keeps the dismissError case from passing with nothing to dismiss.
void withError(Story& story) {
  story.session.backend().device.beginInterruption();
  story.wait(0.1);
  withProgression(story);
  story.model().toggleProgressionPlayback();
  story.wait(1);
  ASSERT_TRUE(story.model().errorMessage());
}
void withExport(Story& story) {
  withSavedLoop(story);
  story.model().exportLoop(story.model().savedLoops()[0]);
  story.wait(0.2);
  ASSERT_TRUE(story.model().exportURL());
}

const AppSettings& settingsOf(Story& story) { return story.model().settings(); }

std::vector<std::string> layerNames(Story& story) {
  std::vector<std::string> names;
  // With no loop in the looper the fallback is an empty loop, so the result is an empty list. The
  // loop value is a temporary, but the range binds to a member of it, which keeps the whole
  // temporary alive until the iteration ends.
  for (const LoopLayer& layer : story.looper().currentLoop().value_or(SavedLoop{}).layers) names.push_back(layer.name);
  return names;
}

// One row of the table. The options build the story, the setup brings it to the state the action
// needs, the arguments are made from that state, and the check reads the model after the action
// has been performed.
struct Case {
  const char* action;
  std::function<void(Story&)> setup;
  // A function and not a plain list, because some arguments exist only after the setup has run,
  // such as the random id of a progression step or the id of a connected MIDI device.
  std::function<Arguments(Story&)> arguments;
  std::function<void(Story&)> check;
  // The default lets a row leave the options out; only the dismissError row gives its own.
  HeadlessModel::Options options = {};
};

// Wraps fixed arguments for the rows that don't depend on the story. The lambda keeps its own
// copy, so it outlives the list passed in.
std::function<Arguments(Story&)> given(Arguments arguments) {
  return [arguments](Story&) { return arguments; };
}
const auto none = given({});
// The setup of rows that start from a newly built story.
void fresh(Story&) {}

// Whether an argument is of the kind a parameter declares, as callers convert by the declaration.
bool fits(const UserActionArgument& argument, const UserActionParameter& parameter) {
  using Kind = UserActionParameter::Kind;
  // The rules are the declared kinds and not the looser idea of a convertible value. A whole
  // number also fits a plain number, and an id may be given as text or as a position, but a double
  // doesn't fit a whole number and a position can't be text.
  const auto& value = argument.value;
  const bool isWhole = std::holds_alternative<std::int64_t>(value);
  const bool isText = std::holds_alternative<std::string>(value);
  switch (parameter.kind) {
  case Kind::boolean:
    return std::holds_alternative<bool>(value);
  case Kind::wholeNumber:
  case Kind::position:
    return isWhole;
  case Kind::number:
    return isWhole || std::holds_alternative<double>(value);
  case Kind::text:
    return isText;
  case Kind::id:
    return isWhole || isText;
  case Kind::positions:
    return std::holds_alternative<UserActionArgument::List>(value);
  case Kind::suggestion:
    return std::holds_alternative<Suggestion>(value);
  case Kind::key:
    return std::holds_alternative<KeyState>(value);
  case Kind::settings:
    return std::holds_alternative<AppSettings>(value);
  case Kind::progressionTemplate:
    return std::holds_alternative<ProgressionTemplate>(value);
  }
  // Reached only if the kind is none of the enumerators above. The switch has no default, so a
  // compiler that warns about unhandled enumerators can point here when a kind is added.
  return false;
}

// Goes through the parameters, not the arguments, so a parameter without an argument is noticed
// too and passes only if it is declared optional. Surplus arguments aren't looked at here;
// performing the action refuses those by their count. The checks don't stop at the first mismatch,
// so one run names every parameter that is off.
void expectKindsAsDeclared(const UserAction& action, const Arguments& arguments) {
  for (std::size_t i = 0; i < action.parameters.size(); ++i) {
    const UserActionParameter& parameter = action.parameters[i];
    if (i < arguments.size())
      EXPECT_TRUE(fits(arguments[i], parameter)) << parameter.name;
    else
      EXPECT_TRUE(parameter.optional) << parameter.name << " left out";
  }
}

// The table behind the test of all actions. Its action names are compared with the names the
// program declares, so adding, removing or renaming an action means changing a row here as well.
std::vector<Case> everyAction() {
  HeadlessModel::Options unplugged;
  unplugged.plugKeyboard = false;
  return {
      // Chord input.
      {"tapOnScreenKey", fresh, given({whole(60)}),
       [](Story& s) { EXPECT_EQ(s.model().selectedMIDIs(), std::set<int>{60}); }},
      {"tapFret", fresh, given({whole(0), whole(3)}), [](Story& s) { EXPECT_EQ(s.model().ukeFrets()[0], 3); }},
      {"pressComputerNote", fresh, given({whole(60)}),
       [](Story& s) { EXPECT_EQ(s.model().externalHeldMIDIs(), std::set<int>{60}); }},
      {"releaseComputerNote", [](Story& s) { s.model().computerKeys().press(60); }, given({whole(60)}),
       [](Story& s) { EXPECT_TRUE(s.model().externalHeldMIDIs().empty()); }},
      {"releaseComputerNotes",
       [](Story& s) {
         // Several notes are held, so the action has to let go of all of them; releasing just one
         // would leave the set of held notes non-empty.
         for (int note : Story::C) s.model().computerKeys().press(note);
       },
       none, [](Story& s) { EXPECT_TRUE(s.model().externalHeldMIDIs().empty()); }},
      {"confirmChord",
       [](Story& s) {
         // The mode is chosen before the chord is tapped, so the tap already falls in progression
         // mode and the action has only the confirming left to do.
         s.model().selectLearnMode(LearnMode::progression);
         s.tap(Story::C);
       },
       none, [](Story& s) { EXPECT_EQ(s.chordNames(), std::vector<std::string>{"C"}); }},
      {"resetInput", [](Story& s) { s.tap(Story::C); }, none,
       [](Story& s) { EXPECT_TRUE(s.model().selectedMIDIs().empty()); }},
      {"toggleChordModeSelector", fresh, none, [](Story& s) { EXPECT_TRUE(s.model().showingChordModeSelector()); }},
      {"selectLearnMode", fresh, given({text("progression")}),
       [](Story& s) { EXPECT_EQ(s.model().learnMode(), LearnMode::progression); }},
      {"switchInstrument", fresh, given({text("ukulele")}),
       [](Story& s) { EXPECT_EQ(s.model().instrument(), Instrument::ukulele); }},
      {"toggleInstrument", fresh, none, [](Story& s) { EXPECT_EQ(s.model().instrument(), Instrument::ukulele); }},
      // Progressions.
      {"previewSuggestion", withProgression, given({{fourChord}}),
       [](Story& s) { EXPECT_EQ(s.model().previewedSuggestion(), fourChord); }},
      {"commitSuggestion", withProgression, given({{fourChord}}),
       [](Story& s) { EXPECT_EQ(s.chordNames().back(), "F"); }},
      {"tapSuggestion", withProgression, given({whole(1)}),
       [](Story& s) { EXPECT_EQ(s.model().previewedSuggestion(), s.model().suggestions().at(1)); }},
      {"applyTemplate", fresh, given({{Story::libraryTemplate("axis")}}),
       [](Story& s) {
         EXPECT_EQ(s.chordNames(), (std::vector<std::string>{"C", "G", "Am", "F"}));
       }},
      {"rewind", withProgression, given({whole(1)}),
       [](Story& s) {
         // The given position is the last one kept: rewinding to 1 keeps positions 0 and 1 and
         // drops Am and F.
         EXPECT_EQ(s.chordNames(), (std::vector<std::string>{"C", "G"}));
       }},
      {"deleteStep", withProgression, [](Story& s) { return Arguments{text(s.model().progression()[1].id.text())}; },
       [](Story& s) {
         // The id was read from position 1 after the setup, so it is the G that goes and the
         // chords around it close up.
         EXPECT_EQ(s.chordNames(), (std::vector<std::string>{"C", "Am", "F"}));
       }},
      {"deleteLastStep", withProgression, none,
       [](Story& s) {
         EXPECT_EQ(s.chordNames(), (std::vector<std::string>{"C", "G", "Am"}));
       }},
      {"clearProgression", withProgression, none, [](Story& s) { EXPECT_TRUE(s.model().progression().empty()); }},
      {"undoProgressionReplacement",
       [](Story& s) {
         withProgression(s);
         s.model().clearProgression();
       },
       none, [](Story& s) { EXPECT_EQ(s.chordNames().size(), 4U); }},
      {"transposeProgression", withProgression, given({whole(2)}),
       [](Story& s) {
         // Two semitones up from C is D, so the counter and the chords are checked to have moved
         // together.
         EXPECT_EQ(s.model().transpose(), 2);
         EXPECT_EQ(s.chordNames().front(), "D");
       }},
      {"undoTransposition",
       [](Story& s) {
         withProgression(s);
         s.model().transposeProgression(3);
       },
       none,
       [](Story& s) {
         EXPECT_EQ(s.model().transpose(), 0);
         EXPECT_EQ(s.chordNames().front(), "C");
       }},
      {"saveCurrentProgression", withProgression, given({text("Axis")}),
       [](Story& s) { EXPECT_EQ(s.model().savedProgressions().at(0).name, "Axis"); }},
      {"loadProgression",
       [](Story& s) {
         // The progression is cleared after saving, so the four chords the check counts can come
         // only from the saved copy.
         withSavedProgression(s);
         s.model().clearProgression();
       },
       given({whole(0)}), [](Story& s) { EXPECT_EQ(s.chordNames().size(), 4U); }},
      {"deleteSavedProgression", withSavedProgression, given({whole(0)}),
       [](Story& s) { EXPECT_TRUE(s.model().savedProgressions().empty()); }},
      {"deleteSavedProgressions", withSavedProgression, given({list({whole(0), whole(5)})}),
       [](Story& s) { EXPECT_TRUE(s.model().savedProgressions().empty()); }},
      {"startProgressionPlayback", withProgression, none,
       [](Story& s) { EXPECT_TRUE(s.model().isProgressionPlaying()); }},
      {"stopProgressionPlayback", playing, given({{false}}),
       [](Story& s) { EXPECT_FALSE(s.model().isProgressionPlaying()); }},
      {"toggleProgressionPlayback", withProgression, none,
       [](Story& s) { EXPECT_TRUE(s.model().isProgressionPlaying()); }},
      {"newMelody", fresh, none, [](Story& s) { EXPECT_NE(s.model().melodySeed(), 1U); }},
      {"setSoloMode", fresh, given({{true}}), [](Story& s) { EXPECT_TRUE(s.model().soloMode()); }},
      {"toggleSoloMode", fresh, none, [](Story& s) { EXPECT_TRUE(s.model().soloMode()); }},
      {"setChordsMode", fresh, given({{true}}), [](Story& s) { EXPECT_TRUE(s.model().chordsMode()); }},
      {"toggleChordsMode", fresh, none, [](Story& s) { EXPECT_TRUE(s.model().chordsMode()); }},
      {"setProgressionBPM", fresh, given({{90.5}}), [](Story& s) { EXPECT_EQ(s.model().progressionBPM(), 90.5); }},
      {"setKey", fresh, given({{KeyState{"D", KeyMode::minor, true}}}),
       [](Story& s) { EXPECT_EQ(s.keyName(), "D minor (locked)"); }},
      {"setKeyTonic", fresh, given({text("Eb")}), [](Story& s) { EXPECT_EQ(s.model().key().tonic, "Eb"); }},
      {"setKeyMode", fresh, given({text("minor")}), [](Story& s) { EXPECT_EQ(s.model().key().mode, KeyMode::minor); }},
      {"setKeyLocked", fresh, given({{true}}), [](Story& s) { EXPECT_TRUE(s.model().key().locked); }},
      // Loops, settings and the screen.
      {"openLooper", fresh, none, [](Story& s) { EXPECT_EQ(s.model().workspace(), AppWorkspace::looper); }},
      {"leaveLooper", [](Story& s) { s.model().openLooper(); }, none,
       [](Story& s) { EXPECT_EQ(s.model().workspace(), AppWorkspace::learn); }},
      {"toggleLooper", fresh, none, [](Story& s) { EXPECT_EQ(s.model().workspace(), AppWorkspace::looper); }},
      {"saveCurrentLoop", withLoop, given({text("Groove")}),
       [](Story& s) { EXPECT_EQ(s.model().savedLoops().at(0).name, "Groove"); }},
      {"loadLoop",
       [](Story& s) {
         // The looper is emptied after saving. The loop named "Take" must then come from the list,
         // and no changed loop stands in the way to make loading ask first.
         withSavedLoop(s);
         s.looper().clearLoop();
       },
       given({whole(0)}), [](Story& s) { EXPECT_EQ(s.looper().currentLoop().value_or(SavedLoop{}).name, "Take"); }},
      {"confirmLoadLoop", awaitingLoad, none,
       [](Story& s) { EXPECT_FALSE(s.looper().currentLoop().value_or(SavedLoop{}).layers.at(0).muted); }},
      {"keepThat",
       [](Story& s) {
         s.playChord({60, 64, 67}, 0.5);
         s.playChord({57, 60, 64}, 0.5);
       },
       given({text("last30Seconds")}),
       [](Story& s) {
         EXPECT_EQ(s.model().workspace(), AppWorkspace::looper);
         // Two chords of three notes, each with a note on and a note off, make 2 x 3 x 2 = 12
         // events, so both chords have to be in the kept layer in full.
         EXPECT_EQ(s.looper().currentLoop().value_or(SavedLoop{}).layers.at(0).events.size(), 12U);
       }},
      {"cancelLoadLoop", awaitingLoad, none,
       [](Story& s) {
         EXPECT_FALSE(s.model().loopAwaitingConfirmation());
         EXPECT_TRUE(s.looper().currentLoop().value_or(SavedLoop{}).layers.at(0).muted);
       }},
      {"duplicateLoop", withSavedLoop, given({whole(0)}),
       [](Story& s) { EXPECT_EQ(s.model().savedLoops().size(), 2U); }},
      {"deleteLoop", withSavedLoop, [](Story& s) { return Arguments{text(s.model().savedLoops()[0].id.text())}; },
       [](Story& s) { EXPECT_TRUE(s.model().savedLoops().empty()); }},
      {"exportLoop", withSavedLoop, given({whole(0)}), [](Story& s) { EXPECT_TRUE(s.model().exportURL()); }},
      {"createProgressionFromCurrentLoop", withLoop, none,
       [](Story& s) {
         // Asserted before entry 0 is read below; on failure the lambda returns instead of reading
         // from an empty list.
         ASSERT_EQ(s.model().savedProgressions().size(), 1U);
         std::vector<std::string> names;
         for (const ProgressionStep& step : s.model().savedProgressions()[0].steps) names.push_back(step.name);
         EXPECT_EQ(names, (std::vector<std::string>{"C", "Am"}));
       }},
      {"updateSettings", fresh, given({{[] {
         // Built in a lambda called on the spot, since the argument is a whole settings value. Two
         // fields of different types are changed, to show that the value arrives as a whole and
         // not just one switch of it.
         AppSettings changed;
         changed.showScaleDegrees = true;
         changed.difficulty = Difficulty::beginner;
         return changed;
       }()}}),
       [](Story& s) {
         EXPECT_TRUE(settingsOf(s).showScaleDegrees);
         EXPECT_EQ(settingsOf(s).difficulty, Difficulty::beginner);
       }},
      {"setShowScaleDegrees", fresh, given({{true}}), [](Story& s) { EXPECT_TRUE(settingsOf(s).showScaleDegrees); }},
      {"setStrictTheory", fresh, given({{true}}), [](Story& s) { EXPECT_TRUE(settingsOf(s).strictTheory); }},
      {"setKeepWhatIPlay", fresh, given({{false}}), [](Story& s) { EXPECT_FALSE(settingsOf(s).keepWhatIPlay); }},
      {"setKeepMinutes", fresh, given({whole(5)}), [](Story& s) { EXPECT_EQ(settingsOf(s).keepMinutes, 5); }},
      {"setAccidental", fresh, given({text("flat")}),
       [](Story& s) { EXPECT_EQ(settingsOf(s).accidental, AccidentalPreference::flat); }},
      {"setSoundEnabled", fresh, given({{false}}), [](Story& s) { EXPECT_FALSE(settingsOf(s).soundEnabled); }},
      {"setPlayStyle", fresh, given({text("leftHand")}),
       [](Story& s) { EXPECT_EQ(settingsOf(s).playStyle, PianoPlayStyle::leftHand); }},
      {"setUkuleleStyle", fresh, given({text("fingerpick")}),
       [](Story& s) { EXPECT_EQ(settingsOf(s).ukuleleStyleSetting, UkuleleStyle::fingerpick); }},
      {"nextStyle", fresh, none, [](Story& s) { EXPECT_EQ(settingsOf(s).playStyle, PianoPlayStyle::arpeggio); }},
      {"setDifficulty", fresh, given({text("advanced")}),
       [](Story& s) { EXPECT_EQ(settingsOf(s).difficulty, Difficulty::advanced); }},
      {"setSoloLoop", fresh, given({text("fourTimes")}),
       [](Story& s) { EXPECT_EQ(settingsOf(s).soloLoop, SoloLoop::fourTimes); }},
      {"setListenEnabled", fresh, given({{true}}), [](Story& s) { EXPECT_TRUE(s.model().listen().enabled); }},
      {"setCountInEnabled", fresh, given({{false}}), [](Story& s) { EXPECT_FALSE(s.looper().countInEnabled()); }},
      {"setAudioLatencyFineAdjustment", fresh, given({{12.4}}),
       [](Story& s) { EXPECT_EQ(settingsOf(s).audioLatencyFineAdjustmentMilliseconds, 12); }},
      {"resetAudioLatencyFineAdjustment",
       [](Story& s) {
         // A value is set first, so that the empty one the check wants is the work of the reset
         // and not simply the default.
         s.model().updateSettings([](AppSettings& a) { a.audioLatencyFineAdjustmentMilliseconds = 12; });
       },
       none, [](Story& s) { EXPECT_FALSE(settingsOf(s).audioLatencyFineAdjustmentMilliseconds); }},
      {"selectMIDIDevice", fresh, [](Story& s) { return Arguments{whole(s.model().midi().devices().at(0).id)}; },
       [](Story& s) { EXPECT_EQ(settingsOf(s).preferredMIDIDeviceID, s.model().midi().devices().at(0).id); }},
      {"setAutoConnectAudioPorts", fresh, given({{false}}),
       [](Story& s) { EXPECT_FALSE(settingsOf(s).autoConnectAudioPorts); }},
      {"selectKeyboardAudio", fresh, given({text("source"), text("Scarlett 2i2 USB")}),
       [](Story& s) {
         EXPECT_EQ(settingsOf(s).keyboardAudio, KeyboardAudioSetting::source);
         EXPECT_EQ(settingsOf(s).keyboardAudioSource, "Scarlett 2i2 USB");
       }},
      {"setPresentedSheet", fresh, given({text("settings")}),
       [](Story& s) { EXPECT_EQ(s.model().presentedSheet(), PresentedSheet::settings); }},
      {"openSavedSheet", fresh, none, [](Story& s) { EXPECT_EQ(s.model().presentedSheet(), PresentedSheet::saved); }},
      {"dismissSheet", [](Story& s) { s.model().setPresentedSheet(PresentedSheet::library); }, none,
       [](Story& s) { EXPECT_FALSE(s.model().presentedSheet()); }},
      {"dismissError", withError, none, [](Story& s) { EXPECT_FALSE(s.model().errorMessage()); }, unplugged},
      {"dismissExport", withExport, none, [](Story& s) { EXPECT_FALSE(s.model().exportURL()); }},
      {"sceneBecameInactive", playing, none, [](Story& s) { EXPECT_FALSE(s.model().isProgressionPlaying()); }},
      // The looper.
      {"recordTapped", fresh, none, [](Story& s) { EXPECT_EQ(s.looperPhase(), Phase::countingIn); }},
      {"playPauseTapped", withLoop, none, [](Story& s) { EXPECT_EQ(s.looperPhase(), Phase::idle); }},
      {"overdubTapped", withLoop, none, [](Story& s) { EXPECT_EQ(s.looperPhase(), Phase::overdubArmed); }},
      {"cancelOverdub",
       [](Story& s) {
         // The overdub is only armed at this point, not yet recording, so cancelling returns the
         // looper to plain playing.
         withLoop(s);
         s.looper().overdubTapped();
       },
       none, [](Story& s) { EXPECT_EQ(s.looperPhase(), Phase::playing); }},
      {"toggleOverdub", withLoop, none, [](Story& s) { EXPECT_EQ(s.looperPhase(), Phase::overdubArmed); }},
      {"setBpm", fresh, given({{90.0}}), [](Story& s) { EXPECT_EQ(s.looper().bpm(), 90); }},
      {"setMeter", fresh, given({text("3/4")}),
       [](Story& s) { EXPECT_EQ(s.looper().meter(), MusicalMeter::threeFour); }},
      {"tapTempo",
       [](Story& s) {
         // The first tap belongs to the setup and the second is the action. With 0.6 seconds
         // between them the tempo is 60 / 0.6 = 100 beats a minute.
         s.looper().tapTempo();
         s.wait(0.6);
       },
       none, [](Story& s) { EXPECT_NEAR(s.looper().bpm(), 100, 1e-6); }},
      {"undoLastOverdub", withOverdub, none,
       [](Story& s) { EXPECT_EQ(layerNames(s), std::vector<std::string>{"Base"}); }},
      // The A minor played 60 ms late goes to the nearest 32nd note, not to the bar line a 16th-note grid gives.
      {"previewQuantization", withLoop, given({{1.0}, whole(8)}),
       [](Story& s) {
         ASSERT_TRUE(s.looper().quantizationPreview());
         const std::vector<TimedMIDIEvent>& events = s.looper().quantizationPreview()->at(0).events;
         // Note 57 is the A, which belongs to A minor and not to C major, so its note on marks
         // where the second chord begins. Notes 60 and 64 occur in both chords and wouldn't tell
         // them apart.
         const auto am = std::ranges::find_if(
             events, [](const TimedMIDIEvent& event) { return event.data1 == 57 && event.status == 0x90; });
         ASSERT_NE(am, events.end());
         // The chord was played at about 2.06 s. Eight steps to a half-second beat are 0.0625 s
         // each, and 33 of them make 2.0625, the nearest step. With steps of 0.125 s the nearest
         // would be 2.0. The second argument has therefore reached the model if this holds.
         EXPECT_NEAR(am->time, 2.0625, 1e-9);
       }},
      {"applyQuantization", previewing, none, [](Story& s) { EXPECT_TRUE(s.looper().canUndoQuantization()); }},
      {"cancelQuantizationPreview", previewing, none,
       [](Story& s) {
         // Both are checked because applying also ends the preview's part: what sets cancelling
         // apart is that there is nothing to undo afterwards.
         EXPECT_FALSE(s.looper().quantizationPreview());
         EXPECT_FALSE(s.looper().canUndoQuantization());
       }},
      {"undoQuantization",
       [](Story& s) {
         previewing(s);
         s.looper().applyQuantization();
       },
       none, [](Story& s) { EXPECT_FALSE(s.looper().canUndoQuantization()); }},
      {"toggleMute", withLoop, given({whole(0)}),
       [](Story& s) { EXPECT_TRUE(s.looper().currentLoop()->layers.at(0).muted); }},
      {"deleteLayer", withOverdub, given({whole(1)}),
       [](Story& s) { EXPECT_EQ(layerNames(s), std::vector<std::string>{"Base"}); }},
      {"deleteLayerOrLoop", withLoop, given({whole(0)}), [](Story& s) { EXPECT_FALSE(s.looper().currentLoop()); }},
      {"updateChordSegment", withLoop, given({whole(1), text("Am7")}),
       [](Story& s) { EXPECT_EQ(s.looper().currentLoop()->chordSegments.at(1).name, "Am7"); }},
      {"setPlaybackSource", withStemLoop, given({text("midi")}),
       [](Story& s) { EXPECT_EQ(s.looper().currentLoop()->playbackSource, LoopPlaybackSource::midi); }},
      {"clearLoop", withLoop, none, [](Story& s) { EXPECT_FALSE(s.looper().currentLoop()); }},
  };
}

} // namespace

// Each action once, with arguments of the kinds its parameters declare.
TEST(UserActions, EveryActionReachesTheModelWithItsArguments) {
  // Collects the names tried, to be compared with the declared ones once all rows have run.
  std::set<std::string> tried;
  for (const Case& c : everyAction()) {
    SCOPED_TRACE(c.action);
    tried.insert(c.action);
    // Each row gets a story of its own, so no row depends on what an earlier one left behind, and
    // the rows can stand in any order.
    Story story(c.options);
    c.setup(story);
    // Must come after the setup, since some rows read ids from the steps, loops or devices that
    // the setup put there.
    const Arguments arguments = c.arguments(story);
    expectKindsAsDeclared(*UserActions::find(c.action), arguments);
    perform(story, c.action, arguments);
    c.check(story);
  }
  std::set<std::string> names;
  for (const UserAction& action : UserActions::all()) names.insert(action.name);
  // The comparison works both ways: an action without a row fails, and so does a row for a name
  // that is no longer declared.
  EXPECT_EQ(tried, names) << "one case for every action";
  // The set merges equal names, so it comes out smaller than the list of actions if two of them
  // share a name.
  EXPECT_EQ(names.size(), UserActions::all().size()) << "every name once";
}

// The actions that decide by the model's state, the other way round from the cases above.
TEST(UserActions, TheActionsThatDecideDecideByTheModelsState) {
  // Hides the outer struct of the same name within this test. Here the act may perform several
  // actions and make checks on the way, where the table above performs exactly one.
  struct Case {
    const char* what;
    std::function<void(Story&)> act;
    std::function<void(Story&)> check;
  };
  const std::vector<Case> cases = {
      {"a second tap on a suggestion adds it",
       [](Story& s) {
         withProgression(s);
         perform(s, "tapSuggestion", {whole(0)});
         // Copied before the second tap, because that tap adds the chord and the preview can't be
         // relied on after it. The first tap only previews; the second, on the same position,
         // makes five chords of the four.
         const Suggestion tapped = *s.model().previewedSuggestion();
         perform(s, "tapSuggestion", {whole(0)});
         EXPECT_EQ(s.chordNames().back(), tapped.name);
       },
       [](Story& s) { EXPECT_EQ(s.chordNames().size(), 5U); }},
      {"the last step of none is nothing", [](Story& s) { perform(s, "deleteLastStep"); },
       [](Story& s) { EXPECT_TRUE(s.model().progression().empty()); }},
      {"the toggles toggle back",
       [](Story& s) {
         for (const char* toggle : {"toggleSoloMode", "toggleChordsMode", "toggleLooper"}) {
           perform(s, toggle);
           // The second call has to find the state the first one left and reverse it, which a
           // toggle that merely switches on would not do.
           perform(s, toggle);
         }
       },
       [](Story& s) {
         EXPECT_FALSE(s.model().soloMode());
         EXPECT_FALSE(s.model().chordsMode());
         EXPECT_EQ(s.model().workspace(), AppWorkspace::learn);
       }},
      {"the saved sheet in the looper is the loops'",
       [](Story& s) {
         // The workspace decides here: the same action opens the saved sheet when performed on a
         // fresh story.
         s.model().openLooper();
         perform(s, "openSavedSheet");
       },
       [](Story& s) { EXPECT_EQ(s.model().presentedSheet(), PresentedSheet::loops); }},
      {"the piano's last style is followed by its first",
       [](Story& s) {
         // Set directly to the last entry, so the one step that follows has to wrap around to the
         // front of the list.
         s.model().updateSettings([](AppSettings& a) { a.playStyle = allPianoPlayStyles.back(); });
         perform(s, "nextStyle");
       },
       [](Story& s) {
         EXPECT_EQ(settingsOf(s).playStyle, allPianoPlayStyles.front());
         EXPECT_EQ(s.model().notice().text(), "Style: " + std::string(label(allPianoPlayStyles.front())))
             << "the style shows nowhere on the main screen: it is said";
         // Waits to just before the notice runs out, then 0.2 seconds more, which is 0.1 past its
         // end. The two checks pin the time from both sides, with a tenth of a second to spare on
         // each.
         s.wait(ModelNotice::shownSeconds - 0.1);
         EXPECT_TRUE(s.model().notice().text());
         s.wait(0.2);
         EXPECT_FALSE(s.model().notice().text()) << "for a few seconds";
       }},
      {"the ukulele's style goes on from island, which none set means",
       [](Story& s) {
         // No style is set for the ukulele, so the step is counted from the default it stands for.
         // Switching the instrument first is what makes the action change this setting and not the
         // piano's.
         s.model().switchInstrument(Instrument::ukulele);
         perform(s, "nextStyle");
       },
       [](Story& s) {
         EXPECT_EQ(settingsOf(s).ukuleleStyleSetting, UkuleleStyle::fingerpick);
         EXPECT_EQ(s.model().notice().text(), "Style: " + std::string(label(UkuleleStyle::fingerpick)));
         EXPECT_EQ(settingsOf(s).playStyle, PianoPlayStyle::block) << "the piano's is left alone";
       }},
      {"the alignment stays within its limit",
       [](Story& s) { perform(s, "setAudioLatencyFineAdjustment", {{-250.0}}); },
       [](Story& s) { EXPECT_EQ(settingsOf(s).audioLatencyFineAdjustmentMilliseconds, -100); }},
      {"the overdub button cancels an armed overdub",
       [](Story& s) {
         withLoop(s);
         perform(s, "toggleOverdub");
         perform(s, "toggleOverdub");
       },
       [](Story& s) { EXPECT_EQ(s.looperPhase(), Phase::playing); }},
      {"an overdub's delete takes only it",
       [](Story& s) {
         // Position 1 is the overdub. The same action on position 0 of a loop with only its base
         // removes the loop itself, as the table above checks.
         withOverdub(s);
         perform(s, "deleteLayerOrLoop", {whole(1)});
       },
       [](Story& s) { EXPECT_EQ(layerNames(s), std::vector<std::string>{"Base"}); }},
      {"the base layer's delete through the looper's own keeps it",
       [](Story& s) {
         // This action differs from the one that deletes a layer or the loop: given the base layer
         // it is performed without a refusal and changes nothing.
         withLoop(s);
         perform(s, "deleteLayer", {whole(0)});
       },
       [](Story& s) { EXPECT_EQ(layerNames(s), std::vector<std::string>{"Base"}); }},
      {"the looper's loop is exported by its id before it is saved",
       [](Story& s) {
         // The list of saved loops is empty, so the id can be found only by also considering the
         // loop in the looper. The last check makes sure that exporting didn't save it along the
         // way.
         withLoop(s);
         perform(s, "exportLoop", {text(s.looper().currentLoop()->id.text())});
       },
       [](Story& s) {
         EXPECT_TRUE(s.model().exportURL());
         EXPECT_TRUE(s.model().savedLoops().empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Story story;
    c.act(story);
    c.check(story);
  }
}

TEST(UserActions, ArgumentsThatCannotBeTakenAreRefusedNamingTheParameter) {
  // One story serves all the actions, since a refusal is expected each time and none should change
  // it.
  Story story;
  for (const UserAction& action : UserActions::all()) {
    SCOPED_TRACE(action.name);
    // One argument more than declared, whatever the kinds. The refusal must speak of the count
    // even where a whole number is the wrong kind for the first parameter, so the count is checked
    // before the kinds.
    Arguments tooMany(action.parameters.size() + 1, whole(0));
    // A result of 0 means that the message starts with this text; the marker for a performed
    // action doesn't contain it and fails the check.
    EXPECT_EQ(refusalOf(story, action.name, tooMany).find("\"" + action.name + "\" takes "), 0U);
    if (action.parameters.empty()) continue;
    const std::string first = "\"" + action.parameters[0].name + "\"";
    // The list holds one argument whose value could not be read, and it must be refused for
    // optional parameters as well as for required ones.
    EXPECT_EQ(refusalOf(story, action.name, {{UserActionArgument::Unreadable{}}}).find(first), 0U);
    // Only a required first parameter is refused when left out; an action whose first is optional
    // may be performed without it.
    if (!action.parameters[0].optional) {
      EXPECT_EQ(refusalOf(story, action.name, {}).find(first), 0U);
    }
  }
}

TEST(UserActions, RefusalsSayWhatWasWanted) {
  // The whole message is compared, not just its beginning as in the test above, so a change of
  // wording has to be made here too.
  struct Case {
    const char* action;
    Arguments arguments;
    const char* refusal;
  };
  // The bounds quoted for notes and frets are those of a signed 32-bit integer, those for
  // positions of an unsigned 64-bit one. So -1 is refused by its range, while 0 is in range and is
  // refused because the list is empty. The keyboard audio rows show a parameter that depends on
  // another: "source" needs a name after it, and "none" doesn't accept one.
  const std::vector<Case> cases = {
      {"tapOnScreenKey", {text("C4")}, "\"midi\" must be a whole number from -2147483648 to 2147483647"},
      {"tapOnScreenKey", {whole(10'000'000'000)}, "\"midi\" must be a whole number from -2147483648 to 2147483647"},
      {"tapOnScreenKey", {{60.0}}, "\"midi\" must be a whole number from -2147483648 to 2147483647"},
      {"tapOnScreenKey", {whole(60), whole(64)}, "\"tapOnScreenKey\" takes 1 argument: midi"},
      {"tapFret", {whole(0), whole(1), whole(2)}, "\"tapFret\" takes 2 arguments: string, fret"},
      {"tapFret", {whole(0)}, "\"fret\" must be a whole number from -2147483648 to 2147483647"},
      {"confirmChord", {{}}, "\"confirmChord\" takes no arguments"},
      {"stopProgressionPlayback", {}, "\"fade\" must be true or false"},
      {"setProgressionBPM", {text("fast")}, "\"bpm\" must be a number"},
      {"saveCurrentProgression", {whole(7)}, "\"name\" must be a text"},
      {"selectLearnMode", {text("loud")}, "\"mode\" must be one of identify or progression"},
      {"setPresentedSheet", {text("drawer")}, "\"sheet\" must be one of library, saved, settings or loops"},
      {"transposeProgression", {whole(1000)}, "\"semitones\" must be a whole number from -127 to 127"},
      {"loadProgression", {whole(0)}, "\"progression\" is past the end of its list (0 entries)"},
      {"loadProgression", {whole(-1)}, "\"progression\" must be a whole number from 0 to 18446744073709551615"},
      {"loadLoop", {text("0F3C9A2E-1B7D-4C55-9E21-6A8B4D2C1E90")}, "\"loop\": no entry of its list has that id"},
      {"deleteStep", {{true}}, "\"step\" must be an id or a position in its list"},
      {"deleteStep", {text("the first")}, "\"step\" is not a UUID"},
      {"deleteSavedProgressions", {whole(0)}, "\"positions\" must be a list"},
      {"deleteSavedProgressions",
       {list({whole(0), text("1")})},
       "\"positions\" must be a whole number from 0 to 18446744073709551615"},
      {"tapSuggestion", {whole(0)}, "\"suggestion\" is past the end of its list (0 entries)"},
      {"previewSuggestion", {text("F")}, "\"suggestion\" must be a suggestion"},
      {"selectMIDIDevice", {whole(7)}, "no MIDI device has the id 7"},
      {"selectKeyboardAudio", {text("usb")}, "\"choice\" must be one of automatic, none or source"},
      {"selectKeyboardAudio", {text("source")}, "\"source\" must be a text"},
      {"selectKeyboardAudio", {text("none"), text("Scarlett")}, "\"source\" goes only with \"source\""},
      {"setMeter", {text("5/4")}, "\"meter\" must be one of 3/4, 4/4 or 6/8"},
  };
  Story story;
  // A copy, taken before the first refusal, to compare with at the end. The rows share one story
  // and rely on its lists staying empty, as the messages with 0 entries show.
  const AppSettings before = story.model().settings();
  for (const Case& c : cases) EXPECT_EQ(refusalOf(story, c.action, c.arguments), c.refusal) << c.action;
  EXPECT_EQ(story.model().settings(), before) << "nothing refused reached the model";
  // An argument that holds no value is accepted for the device, unlike the unknown id 7 above. It
  // comes after the settings are compared, because this one is carried out and may change them.
  EXPECT_EQ(refusalOf(story, "selectMIDIDevice", {{}}), "(performed)") << "none: the service picks";
}

} // namespace zemtrio
