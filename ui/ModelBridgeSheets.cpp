/*
 * Fills the sheets' rows and the settings state from the model, and applies what the user picks
 * there. refreshSheets() calls the builders only while the sheet concerned is presented. Pickers
 * work by place: settingsState() gives the labels and the selected place, and the matching setter
 * turns a place back into a value, so both must use the same order. Saved loops are found by their
 * ID text, saved progressions by their place in the model's list. The setters change only the
 * model; the sheet shows the result after the next refresh.
 */
#include "ui/ModelBridge.h"

#include "keyboard/MIDIService.h"
#include "model/KeyboardAudioOptions.h"
#include "playback/NativeAudioEngine.h"
#include "progression/ProgressionLibrary.h"
#include "ui/QmlValues.h"
#include "ui/ViewActions.h"

#include <array>
#include <cmath>

namespace zemtrio {

namespace {

// One name per semitone from C, so place 6 is F#. settingsState() looks the key's tonic up by its
// spelling, and setKeyTonic writes a spelling from here; another name for the same note, such as
// C#, is not an entry.
constexpr std::array<const char*, 12> tonics = {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};

using QmlValues::indexOf;
using QmlValues::joined;
using QmlValues::labels;
using QmlValues::text;

// Missing stems and an empty collection of stems both count as no audio. The rows and the
// settings' audioBacked count share this test, so they agree.
bool hasAudio(const SavedLoop& loop) { return loop.audioStems && !loop.audioStems->empty(); }

} // namespace

// Keeps the model's order, because a row's place is the index that loadProgression and
// deleteSavedProgression receive.
std::vector<SavedProgressionRow> ModelBridge::savedProgressionRows() const {
  std::vector<SavedProgressionRow> rows;
  for (const SavedProgression& saved : model_.savedProgressions()) {
    std::vector<std::string> names;
    for (const ProgressionStep& step : saved.steps) names.push_back(step.name);
    rows.push_back({.name = text(saved.name), .steps = joined(names)});
  }
  return rows;
}

std::vector<SavedLoopRow> ModelBridge::savedLoopRows() const {
  std::vector<SavedLoopRow> rows;
  for (const SavedLoop& loop : model_.savedLoops()) {
    const std::size_t layers = loop.layers.size();
    std::vector<std::string> chords;
    for (const AnalyzedChordSegment& segment : loop.chordSegments) chords.push_back(segment.name);
    // The row carries the loop's ID, so an action still finds its loop if places have shifted. The
    // tempo is floored, not rounded: 92.7 reads 92 BPM. Only a count of exactly one reads "layer";
    // 0 and 2 read "layers".
    rows.push_back({.loopID = text(loop.id.text()),
                    .name = text(loop.name),
                    .details = QString::number(static_cast<long long>(std::floor(loop.bpm))) + " BPM · " +
                               text(toString(loop.meter)) + " · " + QString::number(layers) + " layer" +
                               (layers == 1 ? "" : "s"),
                    .hasAudio = hasAudio(loop),
                    .chords = joined(chords)});
  }
  return rows;
}

// "Automatic", then each device with its ports.
std::vector<MIDIDeviceRow> ModelBridge::midiDeviceRows() const {
  // This row takes place 0 and moves each device one further down. The device field of
  // settingsState() and selectMIDIDevice() both count with that shift.
  std::vector<MIDIDeviceRow> rows{{.name = "Automatic", .ports = QString()}};
  for (const MIDIDevice& device : model_.midi().devices())
    rows.push_back({.name = text(device.name), .ports = joined(device.ports)});
  return rows;
}

SettingsState ModelBridge::settingsState() const {
  const AppSettings& settings = model_.settings();
  const MIDIService& midi = model_.midi();
  const std::vector<MIDIDevice>& devices = midi.devices();
  // A preferred device that is not listed at the moment gives end(), shown as place 0,
  // "Automatic", while the preference itself stays stored. A device found at devices[1] is shown
  // as place 2.
  const auto preferred = std::ranges::find_if(
      devices, [&](const MIDIDevice& candidate) { return settings.preferredMIDIDeviceID == candidate.id; });
  // The device connected now, which need not be the preferred one; the ports and the MIDI output
  // shown come from it.
  const std::optional<MIDIDevice>& connected = midi.connectedDevice();
  const KeyState& key = model_.key();
  // An adjustment that was never set, or was reset, reads as 0.
  const double alignment = settings.audioLatencyFineAdjustmentMilliseconds.value_or(0);
  // Made from the same two inputs as in pickKeyboardAudio, so that a place in these labels means
  // the same option there.
  const KeyboardAudioOptions keyboardAudio =
      KeyboardAudioOptions::of(model_.keyboardAudioChoice(), model_.captureSources());
  QStringList keyboardAudioLabels;
  for (const std::string& label : keyboardAudio.labels) keyboardAudioLabels.push_back(text(label));
  // Designated initialisers must follow the order of SettingsState's members, so a new entry goes
  // in at its member's place. keepLength maps 1 minute to 0, 5 to 1 and any other number to 2.
  // alignmentText cuts towards zero, so -3.7 shows as -3 ms.
  return {.listenEnabled = settings.listenEnabled,
          .device = preferred == devices.end() ? 0 : static_cast<int>(preferred - devices.begin()) + 1,
          .connectedPorts = connected ? joined(connected->ports) : QString(),
          .status = text(midi.connectionMessage()),
          .midiOutput = connected && connected->destination ? "Ready" : "Unavailable",
          .messagesReceived = QString::number(midi.receivedMessageCount()),
          .showScaleDegrees = settings.showScaleDegrees,
          .strictTheory = settings.strictTheory,
          .keepWhatIPlay = settings.keepWhatIPlay,
          .keepLengths = {"1 minute", "5 minutes", "10 minutes"},
          .keepLength = settings.keepMinutes == 1 ? 0 : settings.keepMinutes == 5 ? 1 : 2,
          .accidentals = labels(allAccidentalPreferences),
          .accidental = indexOf(allAccidentalPreferences, settings.accidental),
          .tonics = QStringList(tonics.begin(), tonics.end()),
          .tonic = indexOf(tonics, key.tonic),
          .modes = QStringList{"Major", "Minor"},
          .mode = key.mode == KeyMode::major ? 0 : 1,
          .keyLocked = key.locked,
          .soundEnabled = settings.soundEnabled,
          .ukulele = model_.instrument() == Instrument::ukulele,
          .ukuleleStyles = labels(allUkuleleStyles),
          .ukuleleStyle = indexOf(allUkuleleStyles, settings.effectiveUkuleleStyle()),
          .playStyles = labels(allPianoPlayStyles),
          .playStyle = indexOf(allPianoPlayStyles, settings.playStyle),
          .difficulties = labels(allDifficulties),
          .difficulty = indexOf(allDifficulties, settings.difficulty),
          .countInEnabled = settings.countInEnabled,
          .routeDescription = text(model_.audio().routeDescription()),
          .autoConnectAudioPorts = settings.autoConnectAudioPorts,
          .audioServer = text(model_.audioServer()),
          .keyboardAudioOptions = keyboardAudioLabels,
          .keyboardAudio = static_cast<int>(keyboardAudio.selected),
          .recordingInput = text(model_.audio().loopAudio().audioInputDescription()),
          .alignment = alignment,
          .alignmentText = QString::number(static_cast<int>(std::trunc(alignment))) + " ms",
          .progressions = QString::number(model_.savedProgressions().size()),
          .loops = QString::number(model_.savedLoops().size()),
          .audioBacked = QString::number(std::ranges::count_if(model_.savedLoops(), hasAudio))};
}

void ModelBridge::applyTemplate(const QString& id) {
  // The library returns a pointer, null for an unknown ID, in which case the progression stays as
  // it is.
  if (const ProgressionTemplate* found = ProgressionLibrary::find(id.toStdString())) model_.applyTemplate(*found);
}

void ModelBridge::saveCurrentProgression(const QString& name) {
  model_.saveCurrentProgression(name.isEmpty() ? AppModel::untitledProgression : name.toStdString());
}

void ModelBridge::loadProgression(int index) {
  // Checked against the model's present list, not the rows on display, as this is the list indexed
  // next.
  if (index >= 0 && index < static_cast<int>(model_.savedProgressions().size()))
    model_.loadProgression(model_.savedProgressions()[static_cast<std::size_t>(index)]);
}

void ModelBridge::deleteSavedProgression(int index) {
  // The cast to std::size_t would turn -1 into a huge place, so negatives stop here. The model
  // takes a collection of places; the braces pass just this one.
  if (index >= 0) model_.deleteSavedProgressions({static_cast<std::size_t>(index)});
}

// Returns a copy, so that the loop handed to an operation does not point into the list which that
// operation may change, as when duplicating.
std::optional<SavedLoop> ModelBridge::savedLoop(const QString& id) const {
  const std::optional<Uuid> uuid = Uuid::parse(id.toStdString());
  // The projection wraps each loop's ID in an optional to match uuid. Text that does not parse
  // gives an empty optional, which equals no wrapped ID, so bad text and an unknown ID both end in
  // nullopt without a check of their own.
  const auto found = std::ranges::find(model_.savedLoops(), uuid, [](const SavedLoop& loop) { return std::optional(loop.id); });
  if (found == model_.savedLoops().end()) return std::nullopt;
  return *found;
}

void ModelBridge::loadLoop(const QString& id) {
  if (const std::optional<SavedLoop> loop = savedLoop(id)) model_.loadLoop(*loop);
}

void ModelBridge::confirmLoadLoop() { model_.confirmLoadLoop(); }
void ModelBridge::cancelLoadLoop() { model_.cancelLoadLoop(); }

void ModelBridge::duplicateLoop(const QString& id) {
  if (const std::optional<SavedLoop> loop = savedLoop(id)) model_.duplicateLoop(*loop);
}

void ModelBridge::exportLoop(const QString& id) {
  if (const std::optional<SavedLoop> loop = savedLoop(id)) model_.exportLoop(*loop);
}

void ModelBridge::deleteLoop(const QString& id) {
  if (const std::optional<SavedLoop> loop = savedLoop(id)) model_.deleteLoop(loop->id);
}

// The callback edits one field of the model's own settings, so the others keep their present
// values. The plain switches and pickers below work the same way.
void ModelBridge::setListenEnabled(bool on) { model_.updateSettings([on](AppSettings& s) { s.listenEnabled = on; }); }

// 0: automatic; n: the n-th device listed.
void ModelBridge::selectMIDIDevice(int index) {
  const std::vector<MIDIDevice>& devices = model_.midi().devices();
  // Place 0, a negative place and one past the list all mean automatic. With two devices, 2
  // selects devices[1] and 3 falls back to automatic.
  if (index <= 0 || index > static_cast<int>(devices.size()))
    model_.selectMIDIDevice(std::nullopt);
  else
    model_.selectMIDIDevice(devices[static_cast<std::size_t>(index - 1)]);
}

void ModelBridge::setShowScaleDegrees(bool on) {
  model_.updateSettings([on](AppSettings& s) { s.showScaleDegrees = on; });
}

void ModelBridge::setStrictTheory(bool on) { performUserAction(model_, "setStrictTheory", {{on}}); }
void ModelBridge::setKeepWhatIPlay(bool on) { performUserAction(model_, "setKeepWhatIPlay", {{on}}); }

// The n-th of the lengths the settings list: 1, 5 or 10 minutes.
void ModelBridge::setKeepLength(int index) {
  // Must agree with keepLengths and keepLength in settingsState(): place 1 sends 5 minutes, which
  // is shown as place 1 again. Another length has to be added in all three.
  static constexpr std::array<std::int64_t, 3> minutes{1, 5, 10};
  if (index >= 0 && index < static_cast<int>(minutes.size()))
    performUserAction(model_, "setKeepMinutes", {{minutes[static_cast<std::size_t>(index)]}});
}

void ModelBridge::setAccidental(int index) {
  // The index is a place in the array whose labels settingsState() lists; one outside it is
  // ignored, as the array access does not check.
  if (index >= 0 && index < static_cast<int>(allAccidentalPreferences.size()))
    model_.updateSettings([index](AppSettings& s) { s.accidental = allAccidentalPreferences[static_cast<std::size_t>(index)]; });
}

void ModelBridge::setKeyTonic(int index) {
  if (index < 0 || index >= static_cast<int>(tonics.size())) return;
  // Works on a copy and hands the whole key back, so the mode and the lock survive a new tonic.
  // setKeyMode and setKeyLocked keep the other two fields in the same way.
  KeyState key = model_.key();
  key.tonic = tonics[static_cast<std::size_t>(index)];
  model_.setKey(key);
}

void ModelBridge::setKeyMode(int index) {
  KeyState key = model_.key();
  // Follows the order "Major", "Minor" of the settings. Any place other than 1 gives major, so no
  // range check is needed.
  key.mode = index == 1 ? KeyMode::minor : KeyMode::major;
  model_.setKey(key);
}

void ModelBridge::setKeyLocked(bool locked) {
  KeyState key = model_.key();
  key.locked = locked;
  model_.setKey(key);
}

void ModelBridge::setSoundEnabled(bool on) { model_.updateSettings([on](AppSettings& s) { s.soundEnabled = on; }); }

void ModelBridge::setUkuleleStyle(int index) {
  if (index >= 0 && index < static_cast<int>(allUkuleleStyles.size()))
    model_.updateSettings([index](AppSettings& s) { s.ukuleleStyleSetting = allUkuleleStyles[static_cast<std::size_t>(index)]; });
}

void ModelBridge::setPlayStyle(int index) {
  if (index >= 0 && index < static_cast<int>(allPianoPlayStyles.size()))
    model_.updateSettings([index](AppSettings& s) { s.playStyle = allPianoPlayStyles[static_cast<std::size_t>(index)]; });
}

void ModelBridge::setCountInEnabled(bool on) { model_.updateSettings([on](AppSettings& s) { s.countInEnabled = on; }); }

// Has a model operation of its own instead of updateSettings, although settingsState() reads the
// outcome from the settings.
void ModelBridge::setAutoConnectAudioPorts(bool on) { model_.setAutoConnectAudioPorts(on); }

// The n-th option of the picker as it is shown: "Automatic", "None", then the sources.
void ModelBridge::pickKeyboardAudio(int index) {
  // Built again from the present choice and sources, since nothing is kept from the time the
  // picker was filled. A place among the labels shown is taken as a place in choices.
  const KeyboardAudioOptions options = KeyboardAudioOptions::of(model_.keyboardAudioChoice(), model_.captureSources());
  if (index >= 0 && index < static_cast<int>(options.choices.size()))
    model_.selectKeyboardAudio(options.choices[static_cast<std::size_t>(index)]);
}

void ModelBridge::setAudioLatencyFineAdjustment(double milliseconds) {
  const double limit = AppSettings::latencyFineAdjustmentLimitMilliseconds;
  // Whole milliseconds, with the same limit on both sides of zero. Halves round away from zero, so
  // within the limit 2.5 becomes 3 and -2.5 becomes -3.
  const double value = std::clamp(std::round(milliseconds), -limit, limit);
  model_.updateSettings([value](AppSettings& s) { s.audioLatencyFineAdjustmentMilliseconds = value; });
}

void ModelBridge::resetAudioLatencyFineAdjustment() {
  // Removes the value instead of storing 0. Both show as 0 ms, but the settings can still tell an
  // adjustment never made from a chosen 0.
  model_.updateSettings([](AppSettings& s) { s.audioLatencyFineAdjustmentMilliseconds.reset(); });
}

} // namespace zemtrio
