/*
 * Gives the looper's user actions as a table: each row joins a name, the parameters it takes and
 * the function that runs it on the model. Short actions are lambdas in the table, while those that
 * must decide something are the named functions above it. Arguments are read by position, and an
 * id is read together with the list it refers to, either the saved loops or the layers or chord
 * segments of the looper's current loop.
 */
#include "model/LooperUserActions.h"

#include "model/AppModel.h"
#include "model/UserActionArguments.h"

#include "loops/LoopPlaybackSource.h"
#include "loops/MusicalMeter.h"

#include <algorithm>

namespace zemtrio {

namespace LooperUserActions {

namespace {

using Kind = UserActionParameter::Kind;
using A = const UserActionArguments&;
// Pointers to the two factories, called in the rows below: one for an argument that must be given,
// one for an argument that may be left out.
constexpr auto parameter = &UserActionParameter::required;
constexpr auto optionalParameter = &UserActionParameter::optionalOne;

// The layers or the chord segments of the looper's loop; none without one.
template <typename Entry>
const std::vector<Entry>& ofCurrentLoop(AppModel& model, std::vector<Entry> SavedLoop::*entries) {
  // The result is a reference, so the empty case needs a vector that outlives the call. Otherwise
  // the reference points into the looper's own loop, and must be used before that loop is changed
  // or cleared.
  static const std::vector<Entry> none;
  const std::optional<SavedLoop>& loop = model.looper().currentLoop();
  // The dereference binds tighter than the member pointer, so this reads as (*loop).*entries.
  return loop ? *loop.*entries : none;
}

void previewQuantization(AppModel& model, A arguments) {
  const double strength = arguments.number(0);
  // Without a division the one-argument call is made, which leaves the division to the looper.
  if (arguments.isAbsent(1)) return model.looper().previewQuantization(strength);
  model.looper().previewQuantization(strength, arguments.wholeNumber(1));
}

// The overdub button: arms an overdub while the loop plays, and cancels one armed or running.
void toggleOverdub(AppModel& model) {
  using Phase = LooperTransportState::Phase;
  MIDILooper& looper = model.looper();
  // Only the two overdub phases cancel. Every other phase, idle included, goes to the looper's own
  // overdub button, just as the overdubTapped action does.
  const Phase phase = looper.transport().phase;
  if (phase == Phase::overdubArmed || phase == Phase::overdubbing)
    looper.cancelOverdub();
  else
    looper.overdubTapped();
}

// A layer's delete: an overdub goes alone, the base layer takes the whole loop with it.
void deleteLayerOrLoop(AppModel& model, A arguments) {
  // The id is a copy of its own, so it stays valid while the looper removes the layer it came
  // from.
  const Uuid id = arguments.id(0, ofCurrentLoop(model, &SavedLoop::layers));
  const std::vector<LoopLayer>& layers = ofCurrentLoop(model, &SavedLoop::layers);
  const auto layer = std::ranges::find(layers, id, &LoopLayer::id);
  if (layer == layers.end()) return;
  // The flag is read before either call, since both change the list that the iterator points into.
  if (layer->isBase)
    model.looper().clearLoop();
  else
    model.looper().deleteLayer(id);
}

// Exports the looper's loop when the argument names it, and otherwise the saved loop it stands
// for.
void exportLoop(AppModel& model, A arguments) {
  // The looper's own loop can be exported before it is saved.
  const std::optional<SavedLoop>& current = model.looper().currentLoop();
  // The looper's loop is tried first, so when a saved loop has the same id, what is exported is
  // the looper's present state and not the saved one. The argument is checked to be text before it
  // is read as text.
  if (current && arguments.isText(0) && Uuid::parse(arguments.text(0)) == current->id)
    return model.exportLoop(SavedLoop(*current));
  model.exportLoop(arguments.record(0, model.savedLoops()));
}

} // namespace

// Each call builds a new table. The functions capture nothing and are handed the model when they
// run, so the table is not tied to one model.
std::vector<UserAction> all() {
  // A function reads its arguments by their place in the row's list: for updateChordSegment the
  // segment is 0 and the name is 1. Changing the order of a list therefore means changing the
  // indexes in its function too.
  return {
      // The workspace and the loops saved.
      {"openLooper", {}, [](AppModel& m, A) { m.openLooper(); }},
      {"leaveLooper", {}, [](AppModel& m, A) { m.leaveLooper(); }},
      {"toggleLooper",
       {},
       [](AppModel& m, A) { m.workspace() == AppWorkspace::looper ? m.leaveLooper() : m.openLooper(); }},
      {"saveCurrentLoop",
       {optionalParameter("name", Kind::text)},
       [](AppModel& m, A a) { m.saveCurrentLoop(a.optionalText(0)); }},
      {"loadLoop", {parameter("loop", Kind::id)}, [](AppModel& m, A a) { m.loadLoop(a.record(0, m.savedLoops())); }},
      {"confirmLoadLoop", {}, [](AppModel& m, A) { m.confirmLoadLoop(); }},
      {"keepThat",
       {optionalParameter("choice", Kind::text)},
       [](AppModel& m, A a) {
         // With no choice given, the last phrase is kept.
         m.keepThat(a.isAbsent(0) ? PhraseChoice::lastPhrase : a.choice(0, phraseChoiceTexts));
       }},
      {"cancelLoadLoop", {}, [](AppModel& m, A) { m.cancelLoadLoop(); }},
      {"duplicateLoop",
       {parameter("loop", Kind::id)},
       [](AppModel& m, A a) { m.duplicateLoop(a.record(0, m.savedLoops())); }},
      {"deleteLoop", {parameter("loop", Kind::id)}, [](AppModel& m, A a) { m.deleteLoop(a.id(0, m.savedLoops())); }},
      {"exportLoop", {parameter("loop", Kind::id)}, exportLoop},
      {"createProgressionFromCurrentLoop", {}, [](AppModel& m, A) { m.createProgressionFromCurrentLoop(); }},
      // The looper.
      {"recordTapped", {}, [](AppModel& m, A) { m.looper().recordTapped(); }},
      {"playPauseTapped", {}, [](AppModel& m, A) { m.looper().playPauseTapped(); }},
      {"overdubTapped", {}, [](AppModel& m, A) { m.looper().overdubTapped(); }},
      {"cancelOverdub", {}, [](AppModel& m, A) { m.looper().cancelOverdub(); }},
      {"toggleOverdub", {}, [](AppModel& m, A) { toggleOverdub(m); }},
      {"setBpm", {parameter("bpm", Kind::number)}, [](AppModel& m, A a) { m.looper().setBpm(a.number(0)); }},
      {"setMeter",
       {parameter("meter", Kind::text)},
       [](AppModel& m, A a) { m.looper().setMeter(a.choice(0, musicalMeterTexts)); }},
      {"tapTempo", {}, [](AppModel& m, A) { m.looper().tapTempo(); }},
      {"undoLastOverdub", {}, [](AppModel& m, A) { m.looper().undoLastOverdub(); }},
      {"previewQuantization",
       {parameter("strength", Kind::number), optionalParameter("division", Kind::wholeNumber)},
       previewQuantization},
      {"applyQuantization", {}, [](AppModel& m, A) { m.looper().applyQuantization(); }},
      {"cancelQuantizationPreview", {}, [](AppModel& m, A) { m.looper().cancelQuantizationPreview(); }},
      {"undoQuantization", {}, [](AppModel& m, A) { m.looper().undoQuantization(); }},
      {"toggleMute",
       {parameter("layer", Kind::id)},
       [](AppModel& m, A a) { m.looper().toggleMute(a.id(0, ofCurrentLoop(m, &SavedLoop::layers))); }},
      {"deleteLayer",
       {parameter("layer", Kind::id)},
       [](AppModel& m, A a) { m.looper().deleteLayer(a.id(0, ofCurrentLoop(m, &SavedLoop::layers))); }},
      {"deleteLayerOrLoop", {parameter("layer", Kind::id)}, deleteLayerOrLoop},
      {"updateChordSegment",
       {parameter("segment", Kind::id), parameter("name", Kind::text)},
       [](AppModel& m, A a) {
         // The segment is looked for in the loop the looper holds now, not in the saved loops.
         const Uuid segment = a.id(0, ofCurrentLoop(m, &SavedLoop::chordSegments));
         m.looper().updateChordSegment(segment, a.text(1));
       }},
      {"setPlaybackSource",
       {parameter("source", Kind::text)},
       [](AppModel& m, A a) { m.looper().setPlaybackSource(a.choice(0, loopPlaybackSourceTexts)); }},
      {"clearLoop", {}, [](AppModel& m, A) { m.looper().clearLoop(); }},
  };
}

} // namespace LooperUserActions

} // namespace zemtrio
