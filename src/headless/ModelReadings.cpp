/*
 * Answers a read by looking the name up in one table, whose rows each pair a name with a small
 * function. That function fetches the value from the model, its looper, its MIDI service or the
 * headless clock and turns it into JSON on the spot. No value is kept between reads, so two reads
 * of one name can differ once the session has advanced. The helpers before the table fix the
 * shapes that several rows share, and a new property needs only a new row.
 */
#include "headless/ModelReadings.h"

#include "codec/DecodingError.h"
#include "codec/JsonCoding.h"
#include "codec/LoopJson.h"
#include "codec/ProgressionJson.h"
#include "codec/TheoryJson.h"
#include "loops/LooperTransportState.h"
#include "progression/ProgressionPlaybackSnapshot.h"
#include "progression/ProgressionStep.h"
#include "progression/SavedProgression.h"
#include "store/AppSettings.h"
#include "store/AppSettingsJson.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace zemtrio {

namespace ModelReadings {

namespace {

using Json = nlohmann::json;
using Phase = LooperTransportState::Phase;

// Copies the characters, so the JSON value does not depend on the storage behind the view.
Json text(std::string_view value) { return std::string(value); }

// Calls `write` only when there is a value, so writers need not handle absence. Both branches are
// made Json because a conditional needs one common type.
template <typename Value, typename Write> Json optionalJson(const std::optional<Value>& value, Write write) {
  return value ? Json(write(*value)) : Json(nullptr);
}

// Starts from an explicit empty array: a default Json is null, and with no records to push it
// would stay null instead of reading as []. The order of the records is kept.
template <typename Record, typename Write> Json listJson(const std::vector<Record>& records, Write write) {
  Json result = Json::array();
  for (const Record& record : records) result.push_back(write(record));
  return result;
}

// The writer for optional strings, which need no conversion before they become JSON.
Json same(const std::string& value) { return value; }
// toJson accepts several types, so its bare name cannot be deduced as a `Write` argument; this
// wrapper and the one for suggestions each settle on one type.
Json loopJson(const SavedLoop& loop) { return toJson(loop); }
// Writes the whole list as one value: a quantization preview is an optional list, so optionalJson
// hands the vector over in one piece.
Json layersJson(const std::vector<LoopLayer>& layers) { return JsonCoding::writeRecords(layers); }
Json suggestionJson(const Suggestion& suggestion) { return toJson(suggestion); }

// A set of cells, as a list sorted by string and fret.
Json fretFlashes(std::vector<UkuleleCell> cells) {
  // Sorts the function's own copy, taken by value. The tie compares strings first and frets only
  // within one string, so string 1 fret 5 comes before string 2 fret 0. The same cells therefore
  // read the same whatever order the model gives them in.
  std::sort(cells.begin(), cells.end(), [](const UkuleleCell& left, const UkuleleCell& right) {
    return std::tie(left.string, left.fret) < std::tie(right.string, right.fret);
  });
  return listJson(cells, [](const UkuleleCell& cell) { return toJson(cell); });
}

// {phase}, with the clicks still to come while counting in.
Json transport(const LooperTransportState& state) {
  // nlohmann reads a braced list of pairs that begin with a string as an object, so this gives
  // {"phase": ...} and not a nested array.
  Json result = {{"phase", text(toString(state.phase))}};
  // Outside the count-in the key is left out rather than written as null, so a reader must look at
  // the phase, or test for the key, before using it.
  if (state.phase == Phase::countingIn) result["remainingBeats"] = state.remainingBeats;
  return result;
}

// Gives the id and the name alone; a device's endpoints, port names and hardware mark do not show
// in a reading.
Json device(const MIDIDevice& value) { return {{"id", value.id}, {"name", value.name}}; }

// All three keys are present for every source: one without a card reads as "card": null, unlike
// the count-in's beats, which are left out.
Json captureSource(const CaptureSource& source) {
  return {{"name", source.name},
          {"ports", source.ports},
          {"card", optionalJson(source.card, [](int card) { return card; })}};
}

using Reading = Json (*)(HeadlessModel& headless);

// The table is built on the first call and shared by later ones. Its lambdas capture nothing,
// which is what lets them convert to plain function pointers: a row can work only from the
// `headless` it is given. The keys are the exact, case-sensitive names that a "read" step passes,
// so renaming one breaks its callers. Two rows with the same name would compile, but the map would
// keep only one of them.
const std::unordered_map<std::string, Reading>& readings() {
  using H = HeadlessModel&;
  static const std::unordered_map<std::string, Reading> table{
      // The model's observable state.
      {"workspace", [](H h) { return text(toString(h.model().workspace())); }},
      {"showingChordModeSelector", [](H h) { return Json(h.model().showingChordModeSelector()); }},
      {"learnMode", [](H h) { return text(toString(h.model().learnMode())); }},
      {"presentedSheet",
       [](H h) { return optionalJson(h.model().presentedSheet(), [](auto v) { return text(toString(v)); }); }},
      {"selectedMIDIs", [](H h) { return Json(h.model().selectedMIDIs()); }},
      {"externalHeldMIDIs", [](H h) { return Json(h.model().externalHeldMIDIs()); }},
      {"lastIdentifiedChord", [](H h) { return toJson(h.model().lastIdentifiedChord()); }},
      {"lastIdentifiedMIDIs", [](H h) { return Json(h.model().lastIdentifiedMIDIs()); }},
      {"progressionSoundingMIDIs", [](H h) { return Json(h.model().progressionSoundingMIDIs()); }},
      {"progressionMelodyMIDIs", [](H h) { return Json(h.model().progressionMelodyMIDIs()); }},
      {"instrument", [](H h) { return text(toString(h.model().instrument())); }},
      {"ukeFrets", [](H h) { return toJson(h.model().ukeFrets()); }},
      {"fretFlashes", [](H h) { return fretFlashes(h.model().fretFlashes()); }},
      {"progression", [](H h) { return JsonCoding::writeRecords(h.model().progression()); }},
      {"key", [](H h) { return toJson(h.model().key()); }},
      {"settings", [](H h) { return toJson(h.model().settings()); }},
      {"savedProgressions", [](H h) { return JsonCoding::writeRecords(h.model().savedProgressions()); }},
      {"savedLoops", [](H h) { return JsonCoding::writeRecords(h.model().savedLoops()); }},
      {"previewedSuggestion", [](H h) { return optionalJson(h.model().previewedSuggestion(), suggestionJson); }},
      {"selectedProgressionStepID",
       [](H h) {
         // The id goes out as its text, since JSON has no type for it; with no step selected the
         // reading is null.
         return optionalJson(h.model().selectedProgressionStepID(), [](const Uuid& id) { return id.text(); });
       }},
      {"transpose", [](H h) { return Json(h.model().transpose()); }},
      {"soloMode", [](H h) { return Json(h.model().soloMode()); }},
      {"chordsMode", [](H h) { return Json(h.model().chordsMode()); }},
      {"progressionBPM", [](H h) { return Json(h.model().progressionBPM()); }},
      {"isProgressionPlaying", [](H h) { return Json(h.model().isProgressionPlaying()); }},
      {"progressionPlayIndex", [](H h) { return Json(h.model().progressionPlayIndex()); }},
      {"exportURL",
       [](H h) {
         // Converted explicitly, so the reading is one string holding the whole path.
         return optionalJson(h.model().exportURL(), [](const std::filesystem::path& path) { return path.string(); });
       }},
      {"errorMessage", [](H h) { return optionalJson(h.model().errorMessage(), same); }},
      {"loopAwaitingConfirmation", [](H h) { return optionalJson(h.model().loopAwaitingConfirmation(), loopJson); }},
      {"started", [](H h) { return Json(h.model().started()); }},
      {"startupFinished", [](H h) { return Json(h.model().startupFinished()); }},
      {"melodySeed", [](H h) { return Json(h.model().melodySeed()); }},
      // Derived.
      {"detectedChord", [](H h) { return toJson(h.model().detectedChord()); }},
      {"effectiveSpellingKey", [](H h) { return Json(h.model().effectiveSpellingKey()); }},
      {"isBuildingUkuleleChord", [](H h) { return Json(h.model().isBuildingUkuleleChord()); }},
      {"hasOnScreenInput", [](H h) { return Json(h.model().hasOnScreenInput()); }},
      {"suggestions", [](H h) { return listJson(h.model().suggestions(), suggestionJson); }},
      {"hasUnsavedLoop", [](H h) { return Json(h.model().hasUnsavedLoop()); }},
      {"progressionSnapshot", [](H h) { return toJson(h.model().progressionSnapshot()); }},
      // The looper.
      {"looperTransport", [](H h) { return transport(h.model().looper().transport()); }},
      {"currentLoop", [](H h) { return optionalJson(h.model().looper().currentLoop(), loopJson); }},
      {"playhead", [](H h) { return Json(h.model().looper().playhead()); }},
      {"looperBpm", [](H h) { return Json(h.model().looper().bpm()); }},
      {"quantizationPreview", [](H h) { return optionalJson(h.model().looper().quantizationPreview(), layersJson); }},
      {"canUndoQuantization", [](H h) { return Json(h.model().looper().canUndoQuantization()); }},
      {"captureErrorMessage", [](H h) { return optionalJson(h.model().looper().captureErrorMessage(), same); }},
      // The MIDI service and the session.
      {"midiDevices", [](H h) { return listJson(h.model().midi().devices(), device); }},
      {"connectedDevice", [](H h) { return optionalJson(h.model().midi().connectedDevice(), device); }},
      {"connectionMessage", [](H h) { return Json(h.model().midi().connectionMessage()); }},
      // The audio server and what our inputs can record.
      {"audioServer", [](H h) { return Json(h.model().audioServer()); }},
      {"captureSources", [](H h) { return listJson(h.model().captureSources(), captureSource); }},
      {"audioInputDescription", [](H h) { return Json(h.model().audio().loopAudio().audioInputDescription()); }},
      {"now", [](H h) { return Json(h.now()); }},
  };
  return table;
}

} // namespace

// An unknown name throws instead of reading as null, because null is already the answer for an
// absent value. In ModelSession::read the exception ends the whole step: if one of three names is
// unknown, the entry is an error and the other two values are not given.
Json read(HeadlessModel& headless, const std::string& name) {
  const auto found = readings().find(name);
  // The message passes the name through shownKey, as it comes from the caller's step.
  if (found == readings().end()) throw DecodingError("unknown property " + JsonCoding::shownKey(name));
  return found->second(headless);
}

} // namespace ModelReadings

} // namespace zemtrio
