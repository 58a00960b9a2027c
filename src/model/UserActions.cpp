/*
 * Holds the table that maps action names to parameter lists and calls on the model, and runs an
 * action from it. A caller looks an action up with find() and passes it to perform(), which checks
 * the argument count, wraps the values in UserActionArguments and makes the call. The call reads
 * its arguments by position, so a refusal is thrown before the model is changed. Simple actions
 * are lambdas inside the table; those that need lookups, choices or several steps are the
 * functions above it. The looper's actions are appended to the same list.
 */
#include "model/UserActions.h"

#include "model/AppModel.h"
#include "model/LooperUserActions.h"
#include "model/UserActionArguments.h"
#include "model/UserActionRefusal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

namespace zemtrio {

namespace UserActions {

namespace {

using Kind = UserActionParameter::Kind;
using A = const UserActionArguments&;
// Pointers to the two factory functions, which keep the table rows short.
constexpr auto parameter = &UserActionParameter::required;
constexpr auto optionalParameter = &UserActionParameter::optionalOne;

// The interface transposes by a semitone, or back by the total; a larger shift is refused so that the model's
// running total cannot overflow, however many steps a session holds.
constexpr int widestTransposition = 127;

void selectMIDIDevice(AppModel& model, A arguments) {
  // Absence is a valid choice here and deselects the device. It has to be tested first, because
  // wholeNumber() would refuse it.
  if (arguments.isAbsent(0)) return model.selectMIDIDevice(std::nullopt);
  const int id = arguments.wholeNumber(0);
  const std::vector<MIDIDevice>& devices = model.midi().devices();
  // The argument is a device's id, not its position in the list, so an id that no present device
  // has is refused instead of reaching the model.
  const auto found = std::ranges::find(devices, id, &MIDIDevice::id);
  if (found == devices.end()) throw UserActionRefusal("no MIDI device has the id " + std::to_string(id));
  model.selectMIDIDevice(*found);
}

// The choice by its stored raw text; a source by its name, which only the source choice takes.
void selectKeyboardAudio(AppModel& model, A arguments) {
  const KeyboardAudioSetting setting = arguments.choice(0, keyboardAudioSettingTexts);
  using Mode = KeyboardAudioChoice::Mode;
  // The source choice needs its name: if the second argument is left out, text(1) refuses it
  // before the model is called.
  if (setting == KeyboardAudioSetting::source) return model.selectKeyboardAudio({Mode::source, arguments.text(1)});
  // A name given with another choice is refused and not ignored, so a caller learns that it had no
  // effect.
  if (!arguments.isAbsent(1)) throw UserActionRefusal("\"source\" goes only with \"source\"");
  // The source case has returned above, so whatever is not none becomes automatic here, with an
  // empty source name.
  model.selectKeyboardAudio({setting == KeyboardAudioSetting::none ? Mode::none : Mode::automatic, {}});
}

void setPresentedSheet(AppModel& model, A arguments) {
  // An absent argument closes whatever sheet is shown, just as dismissSheet does.
  if (arguments.isAbsent(0)) return model.setPresentedSheet(std::nullopt);
  model.setPresentedSheet(arguments.choice(0, presentedSheetTexts));
}

// A first tap previews a suggestion, a second tap on the same one adds it.
void tapSuggestion(AppModel& model, A arguments) {
  // Held as a local copy, so the suggestion referred to below stays valid even if previewing or
  // committing changes the model's own list.
  const std::vector<Suggestion> suggestions = model.suggestions();
  const Suggestion& suggestion = suggestions[arguments.position(0, suggestions.size())];
  // The comparison is by value, not by position: if the list was reordered between two taps, the
  // same suggestion still commits, and another one now at that position is previewed instead.
  if (model.previewedSuggestion() == suggestion)
    model.commitSuggestion(suggestion);
  else
    model.previewSuggestion(suggestion);
}

void deleteLastStep(AppModel& model) {
  // With no steps this does nothing and refuses nothing; the check also guards back(), which must
  // not be called on an empty list.
  if (model.progression().empty()) return;
  // A copy: the step goes from the list it is read from.
  const Uuid last = model.progression().back().id;
  model.deleteStep(last);
}

template <typename Value, std::size_t Count> Value nextOf(const std::array<Value, Count>& values, Value value) {
  const auto at = std::ranges::find(values, value);
  // The remainder wraps the end round to the start: with three values, index 0 gives 1, and index
  // 2 gives 3 % 3 = 0. The value passed is expected to be in the array.
  return values[static_cast<std::size_t>(at - values.begin() + 1) % Count];
}

// The accompaniment style of the instrument shown, one further (after the last, the first).
void nextStyle(AppModel& model) {
  // Read once, so that the style changed and the style announced belong to the same instrument.
  const bool ukulele = model.instrument() == Instrument::ukulele;
  // The ukulele steps on from the style in effect, not from the stored field, so the first press
  // moves away from what the player already hears.
  model.updateSettings([ukulele](AppSettings& settings) {
    if (ukulele)
      settings.ukuleleStyleSetting = nextOf(allUkuleleStyles, settings.effectiveUkuleleStyle());
    else
      settings.playStyle = nextOf(allPianoPlayStyles, settings.playStyle);
  });
  // The style shows nowhere on the main screen: it is said.
  const AppSettings& settings = model.settings();
  // The settings are read after the update, so the notice names the new style and not the one just
  // left.
  std::string said = "Style: ";
  said += ukulele ? label(settings.effectiveUkuleleStyle()) : label(settings.playStyle);
  model.notice().show(said);
}

// One field of the key, the others as they are.
template <auto field, typename Value> void setKeyField(AppModel& model, const Value& value) {
  // Works on a copy and hands the whole key to setKey(), so a change of one field takes the same
  // path through the model as a change of the full key. The field is a template argument, a
  // pointer to a member such as &KeyState::tonic.
  KeyState key = model.key();
  key.*field = value;
  model.setKey(key);
}

// One setting, as the settings sheet sets it.
template <auto field, typename Value> void setSetting(AppModel& model, const Value& value) {
  // The value is captured by reference, so this relies on updateSettings() running the function
  // before it returns.
  model.updateSettings([&value](AppSettings& settings) { settings.*field = value; });
}

// One of the lengths the keyboard's past is kept for.
void setKeepMinutes(AppModel& model, A arguments) {
  const int minutes = arguments.wholeNumber(0);
  // Other lengths are refused, not rounded to the nearest: 3 throws and leaves the setting as it
  // was.
  if (minutes != 1 && minutes != 5 && minutes != 10) throw UserActionRefusal("\"minutes\" must be 1, 5 or 10");
  setSetting<&AppSettings::keepMinutes>(model, minutes);
}

// Kept whole milliseconds within the limit either way.
void setAudioLatencyFineAdjustment(AppModel& model, A arguments) {
  const double limit = AppSettings::latencyFineAdjustmentLimitMilliseconds;
  // Rounds first, then clamps: 12.4 becomes 12 and -2.5 becomes -3, as std::round takes halves
  // away from zero. A number beyond the limit is brought back to it and not refused, unlike the
  // minutes above.
  const double milliseconds = std::clamp(std::round(arguments.number(0)), -limit, limit);
  setSetting<&AppSettings::audioLatencyFineAdjustmentMilliseconds>(model, milliseconds);
}

// Each row gives a name, its parameters in order, and the call. The index a call reads must match
// the parameter's place in the row, since refusals take the name from that place. The lambdas
// capture nothing, which lets them convert to the plain function pointer that UserAction holds.
// Names are the lookup keys and must stay unique, here and among the looper's actions, because
// find() stops at the first match.
std::vector<UserAction> table() {
  // Rows differ in how they treat an unknown id. Those using id(), such as deleteStep, pass a
  // well-formed UUID on to the model even when no entry has it; loadProgression uses record(),
  // which refuses it, because it needs the entry itself. A position past the end is refused in
  // both. The width limit applies to transposeProgression only: undoTransposition passes the
  // negated running total, which may be larger than one permitted shift.
  return {
      // Chord input.
      {"tapOnScreenKey",
       {parameter("midi", Kind::wholeNumber)},
       [](AppModel& m, A a) { m.tapOnScreenKey(a.wholeNumber(0)); }},
      {"tapFret",
       {parameter("string", Kind::wholeNumber), parameter("fret", Kind::wholeNumber)},
       [](AppModel& m, A a) {
         // Read in its own statement because the order in which function arguments are evaluated
         // is not fixed: when both are wrong, the refusal always names the string first.
         const int string = a.wholeNumber(0);
         m.tapFret(string, a.wholeNumber(1));
       }},
      // The computer's keys, as the window's key presses and releases give them: a key held is a note held.
      {"pressComputerNote",
       {parameter("midi", Kind::wholeNumber)},
       [](AppModel& m, A a) { m.computerKeys().press(a.wholeNumber(0)); }},
      {"releaseComputerNote",
       {parameter("midi", Kind::wholeNumber)},
       [](AppModel& m, A a) { m.computerKeys().release(a.wholeNumber(0)); }},
      {"releaseComputerNotes", {}, [](AppModel& m, A) { m.computerKeys().releaseAll(); }},
      {"confirmChord", {}, [](AppModel& m, A) { m.confirmChord(); }},
      {"resetInput", {}, [](AppModel& m, A) { m.resetInput(); }},
      {"toggleChordModeSelector", {}, [](AppModel& m, A) { m.toggleChordModeSelector(); }},
      {"selectLearnMode",
       {parameter("mode", Kind::text)},
       [](AppModel& m, A a) { m.selectLearnMode(a.choice(0, learnModeTexts)); }},
      {"switchInstrument",
       {parameter("instrument", Kind::text)},
       [](AppModel& m, A a) { m.switchInstrument(a.choice(0, instrumentTexts)); }},
      {"toggleInstrument", {}, [](AppModel& m, A) { m.toggleInstrument(); }},
      // Progressions.
      {"previewSuggestion",
       {parameter("suggestion", Kind::suggestion)},
       [](AppModel& m, A a) { m.previewSuggestion(a.suggestion(0)); }},
      {"commitSuggestion",
       {parameter("suggestion", Kind::suggestion)},
       [](AppModel& m, A a) { m.commitSuggestion(a.suggestion(0)); }},
      {"tapSuggestion", {parameter("suggestion", Kind::position)}, tapSuggestion},
      {"applyTemplate",
       {parameter("template", Kind::progressionTemplate)},
       [](AppModel& m, A a) { m.applyTemplate(a.progressionTemplate(0)); }},
      {"rewind", {parameter("step", Kind::id)}, [](AppModel& m, A a) { m.rewind(a.id(0, m.progression())); }},
      {"deleteStep", {parameter("step", Kind::id)}, [](AppModel& m, A a) { m.deleteStep(a.id(0, m.progression())); }},
      {"deleteLastStep", {}, [](AppModel& m, A) { deleteLastStep(m); }},
      {"clearProgression", {}, [](AppModel& m, A) { m.clearProgression(); }},
      {"undoProgressionReplacement", {}, [](AppModel& m, A) { m.undoProgressionReplacement(); }},
      {"transposeProgression",
       {parameter("semitones", Kind::wholeNumber)},
       [](AppModel& m, A a) { m.transposeProgression(a.wholeNumberWithin(0, widestTransposition)); }},
      {"undoTransposition", {}, [](AppModel& m, A) { m.transposeProgression(-m.transpose()); }},
      {"saveCurrentProgression",
       {parameter("name", Kind::text)},
       [](AppModel& m, A a) { m.saveCurrentProgression(a.text(0)); }},
      {"loadProgression",
       {parameter("progression", Kind::id)},
       [](AppModel& m, A a) { m.loadProgression(a.record(0, m.savedProgressions())); }},
      {"deleteSavedProgression",
       {parameter("progression", Kind::id)},
       [](AppModel& m, A a) { m.deleteSavedProgression(a.id(0, m.savedProgressions())); }},
      {"deleteSavedProgressions",
       {parameter("positions", Kind::positions)},
       [](AppModel& m, A a) { m.deleteSavedProgressions(a.positions(0)); }},
      {"startProgressionPlayback", {}, [](AppModel& m, A) { m.startProgressionPlayback(); }},
      {"stopProgressionPlayback",
       {parameter("fade", Kind::boolean)},
       [](AppModel& m, A a) { m.stopProgressionPlayback(a.boolean(0)); }},
      {"toggleProgressionPlayback", {}, [](AppModel& m, A) { m.toggleProgressionPlayback(); }},
      {"newMelody", {}, [](AppModel& m, A) { m.newMelody(); }},
      {"setSoloMode", {parameter("on", Kind::boolean)}, [](AppModel& m, A a) { m.setSoloMode(a.boolean(0)); }},
      {"toggleSoloMode", {}, [](AppModel& m, A) { m.setSoloMode(!m.soloMode()); }},
      {"setChordsMode", {parameter("on", Kind::boolean)}, [](AppModel& m, A a) { m.setChordsMode(a.boolean(0)); }},
      {"toggleChordsMode", {}, [](AppModel& m, A) { m.setChordsMode(!m.chordsMode()); }},
      {"setProgressionBPM",
       {parameter("bpm", Kind::number)},
       [](AppModel& m, A a) { m.setProgressionBPM(a.number(0)); }},
      {"setKey", {parameter("key", Kind::key)}, [](AppModel& m, A a) { m.setKey(a.key(0)); }},
      {"setKeyTonic",
       {parameter("tonic", Kind::text)},
       [](AppModel& m, A a) { setKeyField<&KeyState::tonic>(m, a.text(0)); }},
      {"setKeyMode",
       {parameter("mode", Kind::text)},
       [](AppModel& m, A a) { setKeyField<&KeyState::mode>(m, a.choice(0, keyModeTexts)); }},
      {"setKeyLocked",
       {parameter("locked", Kind::boolean)},
       [](AppModel& m, A a) { setKeyField<&KeyState::locked>(m, a.boolean(0)); }},
      // Settings and the screen.
      {"updateSettings",
       {parameter("changes", Kind::settings)},
       [](AppModel& m, A a) { m.updateSettings([&changed = a.settings(0)](AppSettings& s) { s = changed; }); }},
      {"setShowScaleDegrees",
       {parameter("on", Kind::boolean)},
       [](AppModel& m, A a) { setSetting<&AppSettings::showScaleDegrees>(m, a.boolean(0)); }},
      {"setStrictTheory",
       {parameter("on", Kind::boolean)},
       [](AppModel& m, A a) { setSetting<&AppSettings::strictTheory>(m, a.boolean(0)); }},
      {"setKeepWhatIPlay",
       {parameter("on", Kind::boolean)},
       [](AppModel& m, A a) { setSetting<&AppSettings::keepWhatIPlay>(m, a.boolean(0)); }},
      {"setKeepMinutes", {parameter("minutes", Kind::wholeNumber)}, setKeepMinutes},
      {"setAccidental",
       {parameter("accidental", Kind::text)},
       [](AppModel& m, A a) { setSetting<&AppSettings::accidental>(m, a.choice(0, accidentalPreferenceTexts)); }},
      {"setSoundEnabled",
       {parameter("on", Kind::boolean)},
       [](AppModel& m, A a) { setSetting<&AppSettings::soundEnabled>(m, a.boolean(0)); }},
      {"setPlayStyle",
       {parameter("style", Kind::text)},
       [](AppModel& m, A a) { setSetting<&AppSettings::playStyle>(m, a.choice(0, pianoPlayStyleTexts)); }},
      {"setUkuleleStyle",
       {parameter("style", Kind::text)},
       [](AppModel& m, A a) { setSetting<&AppSettings::ukuleleStyleSetting>(m, a.choice(0, ukuleleStyleTexts)); }},
      {"nextStyle", {}, [](AppModel& m, A) { nextStyle(m); }},
      {"setDifficulty",
       {parameter("difficulty", Kind::text)},
       [](AppModel& m, A a) { setSetting<&AppSettings::difficulty>(m, a.choice(0, difficultyTexts)); }},
      {"setSoloLoop",
       {parameter("soloLoop", Kind::text)},
       [](AppModel& m, A a) { setSetting<&AppSettings::soloLoop>(m, a.choice(0, soloLoopTexts)); }},
      {"setListenEnabled",
       {parameter("on", Kind::boolean)},
       [](AppModel& m, A a) { setSetting<&AppSettings::listenEnabled>(m, a.boolean(0)); }},
      {"setCountInEnabled",
       {parameter("on", Kind::boolean)},
       [](AppModel& m, A a) { setSetting<&AppSettings::countInEnabled>(m, a.boolean(0)); }},
      {"setAudioLatencyFineAdjustment", {parameter("milliseconds", Kind::number)}, setAudioLatencyFineAdjustment},
      {"resetAudioLatencyFineAdjustment",
       {},
       [](AppModel& m, A) {
         // Empties the stored value instead of setting it to 0, so that "not adjusted" stays
         // distinct from an adjustment of zero.
         m.updateSettings([](AppSettings& s) { s.audioLatencyFineAdjustmentMilliseconds.reset(); });
       }},
      {"selectMIDIDevice", {optionalParameter("device", Kind::wholeNumber)}, selectMIDIDevice},
      {"setAutoConnectAudioPorts",
       {parameter("on", Kind::boolean)},
       [](AppModel& m, A a) { m.setAutoConnectAudioPorts(a.boolean(0)); }},
      {"selectKeyboardAudio",
       {parameter("choice", Kind::text), optionalParameter("source", Kind::text)},
       selectKeyboardAudio},
      {"setPresentedSheet", {optionalParameter("sheet", Kind::text)}, setPresentedSheet},
      // The folder button: the saved loops in the looper, the saved progressions elsewhere.
      {"openSavedSheet",
       {},
       [](AppModel& m, A) {
         // Decided when the action runs, so one button serves both workspaces and the caller need
         // not know which is open.
         m.setPresentedSheet(m.workspace() == AppWorkspace::looper ? PresentedSheet::loops : PresentedSheet::saved);
       }},
      {"dismissSheet", {}, [](AppModel& m, A) { m.setPresentedSheet(std::nullopt); }},
      {"dismissError", {}, [](AppModel& m, A) { m.dismissError(); }},
      {"dismissExport", {}, [](AppModel& m, A) { m.dismissExport(); }},
      {"sceneBecameInactive", {}, [](AppModel& m, A) { m.sceneBecameInactive(); }},
  };
}

std::string parameterList(const std::vector<UserActionParameter>& parameters) {
  // The text completes a refusal that begins with the action's name, as in "takes no arguments",
  // "takes 1 argument: midi" or "takes 2 arguments: string, fret".
  if (parameters.empty()) return "no arguments";
  std::string list;
  // The separator goes before every name but the first, which is recognised by the list still
  // being empty.
  for (const UserActionParameter& each : parameters) list += (list.empty() ? "" : ", ") + each.name;
  return std::to_string(parameters.size()) + (parameters.size() == 1 ? " argument: " : " arguments: ") + list;
}

} // namespace

const std::vector<UserAction>& all() {
  // Built on the first call and kept for the rest of the run. It is const and never rebuilt, so
  // the pointers that find() returns stay valid.
  static const std::vector<UserAction> actions = [] {
    std::vector<UserAction> list = table();
    // The looper's actions come after the table's own, which also settles the order in which a
    // caller of all() sees them.
    std::ranges::move(LooperUserActions::all(), std::back_inserter(list));
    return list;
  }();
  return actions;
}

const UserAction* find(std::string_view name) {
  const std::vector<UserAction>& actions = all();
  // An exact, case-sensitive search from the front; an unknown name gives a null pointer, which
  // the caller must check before calling perform().
  const auto found = std::ranges::find(actions, name, &UserAction::name);
  return found == actions.end() ? nullptr : &*found;
}

void checkArgumentCount(const UserAction& action, std::size_t count) {
  // Only a surplus is refused here. Too few may be right, since optional parameters can be left
  // out: selectKeyboardAudio accepts a single argument for the automatic choice but refuses three.
  // A missing required argument reads as absent and is refused by the reader that wants it.
  if (count > action.parameters.size())
    throw UserActionRefusal("\"" + action.name + "\" takes " + parameterList(action.parameters));
}

void perform(AppModel& model, const UserAction& action, const std::vector<UserActionArgument>& arguments) {
  // Comes first, so that a surplus argument stops the action before anything is called.
  checkArgumentCount(action, arguments.size());
  // The wrapper only refers to the two vectors and is gone when the call returns, so an action
  // must copy whatever it wants to keep for later. Refusals thrown inside pass through to the
  // caller.
  action.call(model, UserActionArguments(arguments, action.parameters));
}

} // namespace UserActions

} // namespace zemtrio
