#include "headless/ModelOperations.h"

#include "loops/LoopPlaybackSource.h"
#include "model/LearnMode.h"
#include "model/PresentedSheet.h"
#include "progression/DecodingError.h"
#include "progression/Instrument.h"
#include "progression/JsonCoding.h"
#include "progression/KeyStateJson.h"
#include "progression/ProgressionLibrary.h"
#include "progression/TheoryJson.h"
#include "store/AppSettings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zemtrio {

namespace ModelOperations {

namespace {

using Json = nlohmann::json;

// The interface transposes by a semitone, or back by the total; a larger shift is refused so that the model's
// running total cannot overflow, however many steps a session holds.
constexpr int widestTransposition = 127;

// The arguments of one call, each read by its position under its parameter's name.
class Arguments {
public:
  Arguments(const Json& values, const std::vector<std::string>& names) : values_(values), names_(names) {}

  // Null past the end of the list.
  const Json& at(std::size_t index) const { return index < values_.size() ? values_[index] : null_; }
  const std::string& name(std::size_t index) const { return names_.at(index); }

private:
  const Json& values_;
  const std::vector<std::string>& names_;
  const Json null_;
};

struct Operation {
  std::vector<std::string> parameters;
  void (*call)(AppModel& model, const Arguments& arguments);
};

int integer(const Arguments& arguments, std::size_t index) {
  return JsonCoding::readInt<int>(arguments.at(index), arguments.name(index));
}

int integerWithin(const Arguments& arguments, std::size_t index, int bound) {
  const int value = integer(arguments, index);
  if (value < -bound || value > bound)
    throw JsonCoding::mismatch(arguments.name(index),
                               "a whole number from " + std::to_string(-bound) + " to " + std::to_string(bound));
  return value;
}

double number(const Arguments& arguments, std::size_t index) {
  return JsonCoding::readDouble(arguments.at(index), arguments.name(index));
}

bool boolean(const Arguments& arguments, std::size_t index) {
  return JsonCoding::readBool(arguments.at(index), arguments.name(index));
}

std::string text(const Arguments& arguments, std::size_t index) {
  return JsonCoding::readString(arguments.at(index), arguments.name(index));
}

std::optional<std::string> optionalText(const Arguments& arguments, std::size_t index) {
  if (arguments.at(index).is_null()) return std::nullopt;
  return text(arguments, index);
}

template <typename Enum, std::size_t Count>
Enum enumeration(const Arguments& arguments, std::size_t index, const EnumTable<Enum, Count>& table) {
  return JsonCoding::readEnum(arguments.at(index), arguments.name(index), table);
}

template <typename Record>
const Record& recordAtPosition(const std::vector<Record>& records, const Arguments& arguments, std::size_t index) {
  const auto position = JsonCoding::readInt<std::size_t>(arguments.at(index), arguments.name(index));
  if (position >= records.size())
    throw DecodingError("\"" + arguments.name(index) + "\" is past the end of its list (" +
                        std::to_string(records.size()) + " entries)");
  return records[position];
}

// A record named by its position in `records`, or by its id, kept as given even when no record has it (the model
// leaves what it does not hold alone).
template <typename Record>
Uuid recordID(const std::vector<Record>& records, const Arguments& arguments, std::size_t index) {
  const Json& value = arguments.at(index);
  if (value.is_number_integer()) return recordAtPosition(records, arguments, index).id;
  if (!value.is_string()) throw JsonCoding::mismatch(arguments.name(index), "an id or a position in its list");
  return JsonCoding::readUuid(value, arguments.name(index));
}

// A record named by its id or by its position in `records`; refused when it names none. A copy: the model may
// change the list it came from while it uses the record.
template <typename Record>
Record record(const std::vector<Record>& records, const Arguments& arguments, std::size_t index) {
  const Uuid id = recordID(records, arguments, index);
  const auto found = std::find_if(records.begin(), records.end(), [&](const Record& entry) { return entry.id == id; });
  if (found == records.end())
    throw DecodingError("\"" + arguments.name(index) + "\": no entry of its list has that id");
  return *found;
}

const std::vector<LoopLayer>& currentLayers(AppModel& model) {
  static const std::vector<LoopLayer> none;
  const std::optional<SavedLoop>& loop = model.looper().currentLoop();
  return loop ? loop->layers : none;
}

const ProgressionTemplate& libraryTemplate(const Arguments& arguments) {
  const std::string id = text(arguments, 0);
  if (const ProgressionTemplate* found = ProgressionLibrary::find(id)) return *found;
  throw DecodingError("no template " + JsonCoding::shownKey(id) + " in the library (the library op lists them)");
}

void exportLoop(AppModel& model, const Arguments& arguments) {
  // The looper's own loop can be exported before it is saved.
  const std::optional<SavedLoop>& current = model.looper().currentLoop();
  const Json& value = arguments.at(0);
  if (current && value.is_string() && Uuid::parse(value.get_ref<const std::string&>()) == current->id)
    return model.exportLoop(SavedLoop(*current));
  model.exportLoop(record(model.savedLoops(), arguments, 0));
}

// The changes go over the current settings in their stored form and are read back whole, as the settings file is.
void updateSettings(AppModel& model, const Arguments& arguments) {
  Json settings = appSettingsToJson(model.settings());
  settings.update(JsonCoding::requireObject(arguments.at(0), arguments.name(0)));
  const AppSettings changed = appSettingsFromJson(settings);
  model.updateSettings([&changed](AppSettings& current) { current = changed; });
}

void selectMIDIDevice(AppModel& model, const Arguments& arguments) {
  if (arguments.at(0).is_null()) return model.selectMIDIDevice(std::nullopt);
  const auto id = JsonCoding::readInt<std::int32_t>(arguments.at(0), arguments.name(0));
  const std::vector<MIDIDevice>& devices = model.midi().devices();
  const auto found =
      std::find_if(devices.begin(), devices.end(), [id](const MIDIDevice& device) { return device.id == id; });
  if (found == devices.end()) throw DecodingError("no MIDI device has the id " + std::to_string(id));
  model.selectMIDIDevice(*found);
}

// The choice by its stored raw text; a source by its name, which only the source choice takes.
void selectKeyboardAudio(AppModel& model, const Arguments& arguments) {
  const KeyboardAudioSetting setting = enumeration(arguments, 0, keyboardAudioSettingTexts);
  using Mode = KeyboardAudioChoice::Mode;
  if (setting == KeyboardAudioSetting::source) return model.selectKeyboardAudio({Mode::source, text(arguments, 1)});
  if (!arguments.at(1).is_null()) throw DecodingError("\"" + arguments.name(1) + "\" goes only with \"source\"");
  model.selectKeyboardAudio({setting == KeyboardAudioSetting::none ? Mode::none : Mode::automatic, {}});
}

void previewQuantization(AppModel& model, const Arguments& arguments) {
  const double strength = number(arguments, 0);
  if (arguments.at(1).is_null()) return model.looper().previewQuantization(strength);
  model.looper().previewQuantization(strength, integer(arguments, 1));
}

const std::unordered_map<std::string, Operation>& operations() {
  using A = const Arguments&;
  static const std::unordered_map<std::string, Operation> table{
      // Chord input.
      {"tapOnScreenKey", {{"midi"}, [](AppModel& m, A a) { m.tapOnScreenKey(integer(a, 0)); }}},
      {"tapFret", {{"string", "fret"}, [](AppModel& m, A a) { m.tapFret(integer(a, 0), integer(a, 1)); }}},
      {"confirmChord", {{}, [](AppModel& m, A) { m.confirmChord(); }}},
      {"resetInput", {{}, [](AppModel& m, A) { m.resetInput(); }}},
      {"toggleChordModeSelector", {{}, [](AppModel& m, A) { m.toggleChordModeSelector(); }}},
      {"selectLearnMode", {{"mode"}, [](AppModel& m, A a) { m.selectLearnMode(enumeration(a, 0, learnModeTexts)); }}},
      {"switchInstrument",
       {{"instrument"}, [](AppModel& m, A a) { m.switchInstrument(enumeration(a, 0, instrumentTexts)); }}},
      {"toggleInstrument", {{}, [](AppModel& m, A) { m.toggleInstrument(); }}},
      // Progressions.
      {"previewSuggestion",
       {{"suggestion"}, [](AppModel& m, A a) { m.previewSuggestion(TheoryJson::suggestionFromJson(a.at(0))); }}},
      {"commitSuggestion",
       {{"suggestion"}, [](AppModel& m, A a) { m.commitSuggestion(TheoryJson::suggestionFromJson(a.at(0))); }}},
      {"applyTemplate", {{"template"}, [](AppModel& m, A a) { m.applyTemplate(libraryTemplate(a)); }}},
      {"rewind", {{"step"}, [](AppModel& m, A a) { m.rewind(recordID(m.progression(), a, 0)); }}},
      {"deleteStep", {{"step"}, [](AppModel& m, A a) { m.deleteStep(recordID(m.progression(), a, 0)); }}},
      {"clearProgression", {{}, [](AppModel& m, A) { m.clearProgression(); }}},
      {"transposeProgression",
       {{"semitones"}, [](AppModel& m, A a) { m.transposeProgression(integerWithin(a, 0, widestTransposition)); }}},
      {"saveCurrentProgression", {{"name"}, [](AppModel& m, A a) { m.saveCurrentProgression(text(a, 0)); }}},
      {"loadProgression",
       {{"progression"}, [](AppModel& m, A a) { m.loadProgression(record(m.savedProgressions(), a, 0)); }}},
      {"deleteSavedProgression",
       {{"progression"}, [](AppModel& m, A a) { m.deleteSavedProgression(recordID(m.savedProgressions(), a, 0)); }}},
      {"deleteSavedProgressions",
       {{"positions"},
        [](AppModel& m, A a) { m.deleteSavedProgressions(JsonCoding::readIntList<std::size_t>(a.at(0), a.name(0))); }}},
      {"startProgressionPlayback", {{}, [](AppModel& m, A) { m.startProgressionPlayback(); }}},
      {"stopProgressionPlayback", {{"fade"}, [](AppModel& m, A a) { m.stopProgressionPlayback(boolean(a, 0)); }}},
      {"toggleProgressionPlayback", {{}, [](AppModel& m, A) { m.toggleProgressionPlayback(); }}},
      {"newMelody", {{}, [](AppModel& m, A) { m.newMelody(); }}},
      {"setSoloMode", {{"on"}, [](AppModel& m, A a) { m.setSoloMode(boolean(a, 0)); }}},
      {"setChordsMode", {{"on"}, [](AppModel& m, A a) { m.setChordsMode(boolean(a, 0)); }}},
      {"setProgressionBPM", {{"bpm"}, [](AppModel& m, A a) { m.setProgressionBPM(number(a, 0)); }}},
      {"setKey", {{"key"}, [](AppModel& m, A a) { m.setKey(keyStateFromJson(a.at(0))); }}},
      // Loops, settings and the screen.
      {"openLooper", {{}, [](AppModel& m, A) { m.openLooper(); }}},
      {"leaveLooper", {{}, [](AppModel& m, A) { m.leaveLooper(); }}},
      {"saveCurrentLoop", {{"name"}, [](AppModel& m, A a) { m.saveCurrentLoop(optionalText(a, 0)); }}},
      {"loadLoop", {{"loop"}, [](AppModel& m, A a) { m.loadLoop(record(m.savedLoops(), a, 0)); }}},
      {"confirmLoadLoop", {{}, [](AppModel& m, A) { m.confirmLoadLoop(); }}},
      {"cancelLoadLoop", {{}, [](AppModel& m, A) { m.cancelLoadLoop(); }}},
      {"duplicateLoop", {{"loop"}, [](AppModel& m, A a) { m.duplicateLoop(record(m.savedLoops(), a, 0)); }}},
      {"deleteLoop", {{"loop"}, [](AppModel& m, A a) { m.deleteLoop(recordID(m.savedLoops(), a, 0)); }}},
      {"exportLoop", {{"loop"}, exportLoop}},
      {"createProgressionFromCurrentLoop", {{}, [](AppModel& m, A) { m.createProgressionFromCurrentLoop(); }}},
      {"updateSettings", {{"changes"}, updateSettings}},
      {"selectMIDIDevice", {{"device"}, selectMIDIDevice}},
      {"selectKeyboardAudio", {{"choice", "source"}, selectKeyboardAudio}},
      {"setPresentedSheet",
       {{"sheet"},
        [](AppModel& m, A a) {
          m.setPresentedSheet(a.at(0).is_null() ? std::nullopt : std::optional(enumeration(a, 0, presentedSheetTexts)));
        }}},
      {"dismissError", {{}, [](AppModel& m, A) { m.dismissError(); }}},
      {"dismissExport", {{}, [](AppModel& m, A) { m.dismissExport(); }}},
      {"sceneBecameInactive", {{}, [](AppModel& m, A) { m.sceneBecameInactive(); }}},
      // The looper's buttons.
      {"recordTapped", {{}, [](AppModel& m, A) { m.looper().recordTapped(); }}},
      {"playPauseTapped", {{}, [](AppModel& m, A) { m.looper().playPauseTapped(); }}},
      {"overdubTapped", {{}, [](AppModel& m, A) { m.looper().overdubTapped(); }}},
      {"cancelOverdub", {{}, [](AppModel& m, A) { m.looper().cancelOverdub(); }}},
      {"tapTempo", {{}, [](AppModel& m, A) { m.looper().tapTempo(); }}},
      {"undoLastOverdub", {{}, [](AppModel& m, A) { m.looper().undoLastOverdub(); }}},
      {"previewQuantization", {{"strength", "division"}, previewQuantization}},
      {"applyQuantization", {{}, [](AppModel& m, A) { m.looper().applyQuantization(); }}},
      {"undoQuantization", {{}, [](AppModel& m, A) { m.looper().undoQuantization(); }}},
      {"toggleMute", {{"layer"}, [](AppModel& m, A a) { m.looper().toggleMute(recordID(currentLayers(m), a, 0)); }}},
      {"deleteLayer", {{"layer"}, [](AppModel& m, A a) { m.looper().deleteLayer(recordID(currentLayers(m), a, 0)); }}},
      {"setPlaybackSource",
       {{"source"},
        [](AppModel& m, A a) { m.looper().setPlaybackSource(enumeration(a, 0, loopPlaybackSourceTexts)); }}},
      {"clearLoop", {{}, [](AppModel& m, A) { m.looper().clearLoop(); }}},
  };
  return table;
}

std::string parameterList(const std::vector<std::string>& parameters) {
  if (parameters.empty()) return "no arguments";
  std::string list;
  for (const std::string& parameter : parameters) list += (list.empty() ? "" : ", ") + parameter;
  return std::to_string(parameters.size()) + (parameters.size() == 1 ? " argument: " : " arguments: ") + list;
}

} // namespace

void perform(AppModel& model, const std::string& name, const Json& arguments) {
  const auto found = operations().find(name);
  if (found == operations().end()) throw DecodingError("unknown operation " + JsonCoding::shownKey(name));
  const Operation& operation = found->second;
  if (!arguments.is_null()) JsonCoding::readList(arguments, "args");
  if (arguments.size() > operation.parameters.size())
    throw DecodingError("\"" + name + "\" takes " + parameterList(operation.parameters));
  operation.call(model, Arguments(arguments, operation.parameters));
}

} // namespace ModelOperations

} // namespace zemtrio
