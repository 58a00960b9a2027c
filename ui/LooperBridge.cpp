/*
 * Stands between the QML looper screen and the model, with data going one way and commands the
 * other. Change signals from the looper, the model, the loop audio and MIDI all request one queued
 * refresh, which rebuilds plain state structs and row lists from the model and the screen object.
 * Commands from QML go to the looper, the model or the screen object, and their results come back
 * through that same refresh. The screen object's flags raise no signal that is subscribed here, so
 * code that changes them has to request the refresh itself.
 */
#include "ui/LooperBridge.h"

#include "keyboard/MIDIService.h"
#include "model/PianoKeyFace.h"
#include "playback/NativeAudioEngine.h"
#include "ui/QmlValues.h"
#include "ui/ViewActions.h"

#include <QQmlEngine>

#include <cmath>

namespace zemtrio {

namespace {

using Phase = LooperTransportState::Phase;

using QmlValues::text;

// Ids reach QML as text and come back here; text that is no UUID gives none, and the callers then
// do nothing.
std::optional<Uuid> uuidOf(const QString& value) { return Uuid::parse(value.toStdString()); }

// Both overdub phases count as playing, so the panel keeps offering Pause and the overdub button
// through a whole overdub.
bool isPlaying(Phase phase) { return phase == Phase::playing || phase == Phase::overdubArmed || phase == Phase::overdubbing; }

QString recordLabel(Phase phase) {
  switch (phase) {
  case Phase::idle: return "Record loop";
  case Phase::countingIn:
  case Phase::armed: return "Cancel recording";
  case Phase::recording: return "Stop recording";
  case Phase::processing: return "Processing recorded audio";
  case Phase::playing:
  case Phase::overdubArmed:
  case Phase::overdubbing: return "Stop loop";
  }
  // Reached only for a value outside the enumerators; with no default case, the compiler can point
  // out a phase added later.
  return "";
}

QString statusText(const LooperTransportState& transport) {
  switch (transport.phase) {
  case Phase::countingIn: return "Count-in · " + QString::number(transport.remainingBeats);
  case Phase::armed: return "Play your first note";
  case Phase::recording: return "Recording · 5 min maximum";
  case Phase::processing: return "Processing stereo audio";
  case Phase::overdubArmed: return "Overdub starts next loop";
  case Phase::overdubbing: return "Recording overdub";
  // These two phases have no status line; panelState hides it for exactly the same pair, so the
  // two must change together.
  case Phase::idle:
  case Phase::playing: break;
  }
  return "";
}

// The centre of a looper without a loop: ready, or the take under way.
std::pair<QString, QString> centreTexts(Phase phase) {
  switch (phase) {
  case Phase::countingIn: return {"COUNTING IN", "Recording begins on your first note after the count-in."};
  case Phase::armed: return {"LISTENING FOR YOUR FIRST NOTE", "Recording begins on your first note. Tap Record to cancel."};
  case Phase::recording:
    return {"RECORDING", "Play on. Tap Record to finish the take; the silence after your last note is left out."};
  case Phase::processing: return {"PREPARING THE TAKE", "The recorded audio is being made ready to play."};
  // Idle falls through to the ready text, and so do the phases in which a loop is playing.
  case Phase::idle:
  case Phase::playing:
  case Phase::overdubArmed:
  case Phase::overdubbing: break;
  }
  return {"READY TO LOOP", "Choose a tempo and meter, then tap Record. After the optional count-in, recording begins on "
                           "your first Yamaha note."};
}

// The list keeps the order of the values, so a position chosen in QML can be used as an index into
// the same array.
template <typename Values> QStringList rawTexts(const Values& values) {
  QStringList list;
  for (const auto value : values) list.push_back(text(toString(value)));
  return list;
}

// A loop without a stem list has no stems; the check comes first because the optional may be
// empty.
bool hasStem(const SavedLoop& loop, const Uuid& layerID) {
  return loop.audioStems && std::ranges::any_of(*loop.audioStems, [&](const AudioStemReference& stem) { return stem.layerID == layerID; });
}

template <typename Value> void publish(LooperBridge* bridge, Value& field, Value value, void (LooperBridge::*changed)()) {
  if (field == value) return;
  // The field is stored before the signal goes out, so a QML binding that reads the property in
  // response gets the new value.
  field = std::move(value);
  Q_EMIT(bridge->*changed)();
}

} // namespace

LooperBridge::LooperBridge(AppModel& model, QObject* parent)
    : QObject(parent), model_(model), screen_(model), queuedRefresh_(*this, [this] { refresh(); }) {
  const auto request = [this] { queuedRefresh_.request(); };
  // The subscriptions are held in the last member, which is destroyed first, so they go before the
  // queuedRefresh_ that their callback uses.
  subscriptions_.push_back(model_.looper().changed().subscribe(request));
  subscriptions_.push_back(model_.changed().subscribe(request));
  subscriptions_.push_back(model_.audio().loopAudio().changed().subscribe(request));
  subscriptions_.push_back(model_.midi().changed().subscribe(request));
  // Run directly rather than queued, so the properties are already filled when the constructor
  // returns.
  refresh();
}

// The bridge travels to create() as a dynamic property of the engine, so the property name must be
// the same in both places.
void LooperBridge::installIn(QQmlEngine& engine) { engine.setProperty("zemtrioLooper", QVariant::fromValue<QObject*>(this)); }

LooperBridge* LooperBridge::create(QQmlEngine* engine, QJSEngine*) {
  auto* bridge = qobject_cast<LooperBridge*>(engine->property("zemtrioLooper").value<QObject*>());
  // The QML engine would otherwise take ownership of the singleton it gets from create() and
  // delete it, although C++ code made it.
  QQmlEngine::setObjectOwnership(bridge, QQmlEngine::CppOwnership);
  return bridge;
}

// Every view is derived again and announced only where it differs.
void LooperBridge::refresh() {
  // The row lists are constant properties whose pointers stay the same, so only their contents are
  // assigned and no signal of this class goes with them.
  segments_.assign(segmentRows());
  layers_.assign(layerRows());
  refreshDockKeys();
  publish(this, panel_, panelState(), &LooperBridge::panelChanged);
  publish(this, loop_, loopState(), &LooperBridge::loopChanged);
  publish(this, dialogs_, dialogsState(), &LooperBridge::dialogsChanged);
  publish(this, dock_, dockState(), &LooperBridge::dockChanged);
  refreshPlayhead();
}

void LooperBridge::refreshPlayhead() {
  const MIDILooper& looper = model_.looper();
  const std::optional<SavedLoop>& loop = looper.currentLoop();
  // The floor of 0.001 s keeps a loop of zero length from dividing by zero. At 3 s into a 12 s
  // loop the share is 0.25; without a loop it is 0.
  const double share = loop ? looper.playhead() / std::max(loop->duration, 0.001) : 0;
  if (share == playheadShare_) return;
  playheadShare_ = share;
  playheadText_ = "Loop timeline at " + QString::number(looper.playhead(), 'f', 1) + " seconds";
  Q_EMIT playheadChanged();
}

LooperPanelState LooperBridge::panelState() const {
  const MIDILooper& looper = model_.looper();
  const LoopAudioCapture& audio = model_.audio().loopAudio();
  const Phase phase = looper.transport().phase;
  const bool hasLoop = looper.currentLoop().has_value();
  const bool usb = audio.hasUSBAudioInput();
  // The source choice shows only for a loop with at least one audio stem; an empty stem list
  // counts as none.
  const bool stems = hasLoop && looper.currentLoop()->audioStems && !looper.currentLoop()->audioStems->empty();
  const LoopPlaybackSource source = hasLoop ? looper.currentLoop()->effectivePlaybackSource() : LoopPlaybackSource::audio;
  // Designated initialisers must follow the order of the struct's members, so a new field goes in
  // at the same place in both. The indexes for source and meter are the ones setPlaybackSource and
  // setMeter take back: 0 is audio and 1 is MIDI. Tempo and input level are rounded down for
  // display, so a level of 0.456 reads "45 percent".
  return {.hasLoop = hasLoop,
          .playing = isPlaying(phase),
          .playLabel = isPlaying(phase) ? "Pause loop" : "Play loop",
          .recording = phase == Phase::recording,
          .recordLabel = recordLabel(phase),
          .recordEnabled = phase != Phase::processing && audio.captureState() != AudioCaptureState::permissionNeeded,
          .overdubEnabled = isPlaying(phase),
          .overdubbing = phase == Phase::overdubbing,
          .bpm = looper.bpm(),
          .bpmText = QString::number(static_cast<int>(std::floor(looper.bpm()))),
          .slowest = MIDILooper::slowestTempo,
          .fastest = MIDILooper::fastestTempo,
          .editable = !hasLoop && phase == Phase::idle,
          .usbAudio = usb,
          .routeCaption = usb ? "USB AUDIO + MIDI" : "MIDI ONLY",
          .inputDescription = text(audio.audioInputDescription()),
          .inputLevel = static_cast<double>(audio.inputLevel()),
          .inputLevelText = QString::number(static_cast<int>(std::floor(audio.inputLevel() * 100))) + " percent",
          .showPlaybackSource = stems,
          .playbackSource = source == LoopPlaybackSource::audio ? 0 : 1,
          .meters = rawTexts(allMusicalMeters),
          .meter = QmlValues::indexOf(allMusicalMeters, looper.meter()),
          .countIn = looper.countInEnabled(),
          .statusShown = phase != Phase::idle && phase != Phase::playing,
          .statusText = statusText(looper.transport()),
          .centreTitle = centreTexts(phase).first,
          .centreHint = centreTexts(phase).second,
          .statusRecording = phase == Phase::recording || phase == Phase::overdubbing,
          .captureError = text(looper.captureErrorMessage().value_or(""))};
}

CurrentLoopState LooperBridge::loopState() const {
  const MIDILooper& looper = model_.looper();
  // The default-made struct has empty texts and false flags, which is what the screen gets without
  // a loop.
  if (!looper.currentLoop()) return {};
  const SavedLoop& loop = *looper.currentLoop();
  const QString tempo = QString::number(static_cast<int>(std::floor(loop.bpm))) + " BPM";
  // The base layer is not an overdub, so undo needs at least one other layer. Quantizing is
  // offered only while the loop plays from MIDI, and perform() holds the shortcut to this same
  // flag.
  return {.header = text(toString(loop.meter)) + " · " + tempo,
          .durationText = QString::asprintf("%.1f SEC", loop.duration),
          .undoOverdubEnabled = std::ranges::any_of(loop.layers, [](const LoopLayer& layer) { return !layer.isBase; }),
          .hasChords = !loop.chordSegments.empty(),
          .quantizeEnabled = loop.effectivePlaybackSource() == LoopPlaybackSource::midi,
          .previewing = looper.quantizationPreview().has_value(),
          .canUndoQuantization = looper.canUndoQuantization()};
}

std::vector<ChordSegmentRow> LooperBridge::segmentRows() const {
  std::vector<ChordSegmentRow> segments;
  const std::optional<SavedLoop>& loop = model_.looper().currentLoop();
  if (!loop) return segments;
  // A chord lasting 4 s of a 16 s loop gets a share of 0.25. One lasting 0.2 s of 10 s would get
  // 0.02 and is raised to 0.05 so that it stays visible, which means the shares can add up to more
  // than 1.
  for (const AnalyzedChordSegment& segment : loop->chordSegments)
    segments.push_back({.segmentID = text(segment.id.text()),
                        .name = text(segment.name),
                        .roman = text(segment.roman.value_or("")),
                        .share = std::max((segment.end - segment.start) / std::max(loop->duration, 0.001), 0.05)});
  return segments;
}

std::vector<LoopLayerRow> LooperBridge::layerRows() const {
  std::vector<LoopLayerRow> layers;
  const std::optional<SavedLoop>& loop = model_.looper().currentLoop();
  if (!loop) return layers;
  for (const LoopLayer& layer : loop->layers)
    layers.push_back({.layerID = text(layer.id.text()),
                      .name = text(layer.name),
                      .events = QString::number(layer.events.size()) + " MIDI events",
                      .hasAudio = hasStem(*loop, layer.id),
                      .muted = layer.muted,
                      .isBase = layer.isBase});
  return layers;
}

LooperDialogsState LooperBridge::dialogsState() const {
  // Built in the order of quantizationStrengths, since pickQuantizationStrength looks the chosen
  // index up in that array. A strength of 0.5 reads "50% toward 1/16 grid".
  QStringList strengths;
  for (const double strength : LooperScreen::quantizationStrengths)
    strengths.push_back(QString::number(static_cast<int>(strength * 100)) + "% toward 1/16 grid");
  const LoopbackWarning loopback = screen_.loopbackWarning();
  return {.quantization = screen_.showingQuantization,
          .strengths = strengths,
          .saveName = screen_.showingSaveName,
          .loopName = text(screen_.loopName),
          .newLoop = screen_.showingNewLoopConfirmation,
          .loopback = screen_.showingLoopbackConfirmation,
          .loopbackTitle = text(loopback.title),
          .loopbackMessage = text(loopback.message)};
}

LooperDockState LooperBridge::dockState() const {
  const std::optional<MIDIDevice>& device = model_.midi().connectedDevice();
  return {.instrument = device ? text(device->name) : QString("ON-SCREEN PIANO")};
}

// The keys the keyboard holds, and the notes the loop sounds at the playhead.
void LooperBridge::refreshDockKeys() {
  const MIDILooper& looper = model_.looper();
  dockKeys_.assign(QmlValues::pianoKeys(PianoKeyFace::dock(model_, screen_.soundingNotes(looper.playhead()))));
}

// The screen's own state changes with the step, and is announced with the rest.
void LooperBridge::onScreen(void (LooperScreen::*step)()) {
  (screen_.*step)();
  // A step may change only the screen's own fields, which none of the subscribed signals reports.
  queuedRefresh_.request();
}

void LooperBridge::recordTapped() { onScreen(&LooperScreen::recordTapped); }

void LooperBridge::playPauseTapped() { model_.looper().playPauseTapped(); }

void LooperBridge::toggleOverdub() { performUserAction(model_, "toggleOverdub"); }

// Rounded to a whole tempo, so 119.6 is set as 120 and the panel's rounded-down text shows the
// tempo that was asked for.
void LooperBridge::setBpm(double bpm) { model_.looper().setBpm(std::round(bpm)); }
void LooperBridge::tapTempo() { model_.looper().tapTempo(); }

void LooperBridge::setMeter(int index) {
  // A negative index, such as a list's -1 for no selection, has to be caught before the cast,
  // which would turn it into a huge position.
  if (index >= 0 && index < static_cast<int>(allMusicalMeters.size()))
    model_.looper().setMeter(allMusicalMeters[static_cast<std::size_t>(index)]);
}

// Goes through the stored settings rather than to the looper, while the panel reads the value back
// from the looper.
void LooperBridge::setCountInEnabled(bool on) { model_.updateSettings([on](AppSettings& s) { s.countInEnabled = on; }); }

void LooperBridge::setPlaybackSource(int index) {
  // Every index other than 1 selects audio.
  model_.looper().setPlaybackSource(index == 1 ? LoopPlaybackSource::midi : LoopPlaybackSource::audio);
}

void LooperBridge::updateChordSegment(const QString& segmentID, const QString& name) {
  if (const std::optional<Uuid> id = uuidOf(segmentID)) model_.looper().updateChordSegment(*id, name.toStdString());
}

void LooperBridge::deleteLayerOrLoop(const QString& layerID) {
  // The id is handed on as text, without the UUID check that toggleMute makes here.
  performUserAction(model_, "deleteLayerOrLoop", {{layerID.toStdString()}});
}

void LooperBridge::toggleMute(const QString& layerID) {
  if (const std::optional<Uuid> id = uuidOf(layerID)) model_.looper().toggleMute(*id);
}

void LooperBridge::undoLastOverdub() { model_.looper().undoLastOverdub(); }
void LooperBridge::createProgressionFromCurrentLoop() { model_.createProgressionFromCurrentLoop(); }
void LooperBridge::undoQuantization() { model_.looper().undoQuantization(); }

void LooperBridge::exportCurrentLoop() {
  if (const std::optional<SavedLoop>& loop = model_.looper().currentLoop()) model_.exportLoop(*loop);
}

void LooperBridge::openQuantization() {
  // A plain field of the screen object, so the request below is what brings the dialog up in QML.
  screen_.showingQuantization = true;
  queuedRefresh_.request();
}

// A strength chosen closes the dialog, as any of its choices does: the preview plays, and the dialog opened again
// applies or drops it.
void LooperBridge::pickQuantizationStrength(int index) {
  // An index out of range starts no preview, but the dialog still closes.
  if (index >= 0 && index < static_cast<int>(LooperScreen::quantizationStrengths.size()))
    model_.looper().previewQuantization(LooperScreen::quantizationStrengths[static_cast<std::size_t>(index)]);
  closeQuantization();
}

void LooperBridge::applyQuantization() {
  model_.looper().applyQuantization();
  closeQuantization();
}

void LooperBridge::cancelQuantizationPreview() {
  model_.looper().cancelQuantizationPreview();
  closeQuantization();
}

void LooperBridge::closeQuantization() {
  // Touches only the dialog's flag: a running preview goes on, and it takes applyQuantization or
  // cancelQuantizationPreview to settle it.
  screen_.showingQuantization = false;
  queuedRefresh_.request();
}

void LooperBridge::discardAndRecord() { onScreen(&LooperScreen::discardAndRecord); }

void LooperBridge::keepLoop() { onScreen(&LooperScreen::keepLoop); }

void LooperBridge::loopbackIsOff() { onScreen(&LooperScreen::loopbackIsOff); }

void LooperBridge::useMIDIOnly() { onScreen(&LooperScreen::useMIDIOnly); }

void LooperBridge::cancelLoopback() { onScreen(&LooperScreen::cancelLoopback); }

void LooperBridge::askForName() { onScreen(&LooperScreen::askForName); }

void LooperBridge::saveCurrentLoop(const QString& name) {
  // save() takes no argument, so the name has to be on the screen object before the call.
  screen_.loopName = name.toStdString();
  screen_.save();
  queuedRefresh_.request();
}

void LooperBridge::cancelSave() {
  // Leaves loopName as it is and only hides the dialog.
  screen_.showingSaveName = false;
  queuedRefresh_.request();
}

bool LooperBridge::perform(const QString& action) {
  // Play and pause shares its action name with the progression, so outside the looper it falls to
  // the last branch and returns false, leaving it to another handler.
  const bool inLooper = model_.workspace() == AppWorkspace::looper;
  // The enabling flags are derived afresh instead of read from loop_ and panel_, which can lag
  // behind the model while a refresh is queued. An action whose condition fails also ends in the
  // last branch: "looperTapTempo" with a loop present does nothing yet returns true, so any name
  // starting with "looper" counts as handled.
  if (action == "toggleProgressionPlayback" && inLooper) playPauseTapped();
  else if (action == "looperRecord" && inLooper) recordTapped();
  else if (action == "looperOverdub" && inLooper) toggleOverdub();
  else if (action == "looperUndoOverdub" && inLooper) undoLastOverdub();
  else if (action == "looperQuantize" && inLooper && loopState().quantizeEnabled) openQuantization();
  else if (action == "looperTapTempo" && inLooper && panelState().editable) tapTempo();
  else return action.startsWith("looper");
  return true;
}

} // namespace zemtrio
