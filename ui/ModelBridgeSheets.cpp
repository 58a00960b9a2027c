#include "ui/ModelBridge.h"

#include "keyboard/MIDIService.h"
#include "model/KeyboardAudioOptions.h"
#include "playback/NativeAudioEngine.h"
#include "progression/ProgressionLibrary.h"
#include "ui/QmlValues.h"

#include <cmath>

namespace zemtrio {

namespace {

constexpr std::array<const char*, 12> tonics = {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};

using QmlValues::text;

template <typename Names> QString joined(const Names& names) {
  QStringList list;
  for (const auto& name : names) list.push_back(text(name));
  return list.join(" · ");
}

template <typename Values> QStringList labels(const Values& values) {
  QStringList list;
  for (const auto value : values) list.push_back(text(label(value)));
  return list;
}

template <typename Values, typename Value> int indexOf(const Values& values, const Value& value) {
  return static_cast<int>(std::ranges::find(values, value) - values.begin());
}

bool hasAudio(const SavedLoop& loop) { return loop.audioStems && !loop.audioStems->empty(); }

QVariantMap libraryState() {
  QVariantList sections;
  for (const auto& [mode, title] : {std::pair{KeyMode::major, "Major"}, std::pair{KeyMode::minor, "Minor"}}) {
    QVariantList templates;
    for (const ProgressionTemplate& entry : ProgressionLibrary::entries())
      if (entry.mode == mode)
        templates.push_back(QVariantMap{{"id", text(entry.id)}, {"name", text(entry.name)}, {"roman", text(entry.roman)}});
    sections.push_back(QVariantMap{{"title", title}, {"templates", templates}});
  }
  return {{"sections", sections}};
}

QVariantMap savedProgressionsState(const AppModel& model) {
  QVariantList entries;
  for (const SavedProgression& saved : model.savedProgressions()) {
    std::vector<std::string> names;
    for (const ProgressionStep& step : saved.steps) names.push_back(step.name);
    entries.push_back(QVariantMap{{"name", text(saved.name)}, {"steps", joined(names)}});
  }
  return {{"hasProgression", !model.progression().empty()}, {"progressions", entries}};
}

QVariantMap savedLoopsState(const AppModel& model) {
  QVariantList loops;
  for (const SavedLoop& loop : model.savedLoops()) {
    const std::size_t layers = loop.layers.size();
    std::vector<std::string> chords;
    for (const AnalyzedChordSegment& segment : loop.chordSegments) chords.push_back(segment.name);
    loops.push_back(QVariantMap{
        {"id", text(loop.id.text())},
        {"name", text(loop.name)},
        {"details", QString::number(static_cast<long long>(std::floor(loop.bpm))) + " BPM · " +
                        text(toString(loop.meter)) + " · " + QString::number(layers) + " layer" +
                        (layers == 1 ? "" : "s")},
        {"hasAudio", hasAudio(loop)},
        {"chords", joined(chords)}});
  }
  return {{"loops", loops}};
}

} // namespace

QVariantMap ModelBridge::settingsState() const {
  const AppSettings& settings = model_.settings();
  const MIDIService& midi = model_.midi();
  QStringList devices{"Automatic"};
  QStringList devicePorts{""};
  int device = 0;
  for (const MIDIDevice& candidate : midi.devices()) {
    devices.push_back(text(candidate.name));
    devicePorts.push_back(joined(candidate.ports));
    if (settings.preferredMIDIDeviceID == candidate.id) device = static_cast<int>(devices.size()) - 1;
  }
  const std::optional<MIDIDevice>& connected = midi.connectedDevice();
  const KeyState& key = model_.key();
  const double alignment = settings.audioLatencyFineAdjustmentMilliseconds.value_or(0);
  const KeyboardAudioOptions keyboardAudio =
      KeyboardAudioOptions::of(model_.keyboardAudioChoice(), model_.captureSources());
  QStringList keyboardAudioLabels;
  for (const std::string& label : keyboardAudio.labels) keyboardAudioLabels.push_back(text(label));
  return {{"listenEnabled", settings.listenEnabled},
          {"devices", devices},
          {"device", device},
          {"devicePorts", devicePorts},
          {"connectedPorts", connected ? joined(connected->ports) : QString()},
          {"status", text(midi.connectionMessage())},
          {"midiOutput", connected && connected->destination ? "Ready" : "Unavailable"},
          {"messagesReceived", QString::number(midi.receivedMessageCount())},
          {"showScaleDegrees", settings.showScaleDegrees},
          {"accidentals", labels(allAccidentalPreferences)},
          {"accidental", indexOf(allAccidentalPreferences, settings.accidental)},
          {"tonics", QStringList(tonics.begin(), tonics.end())},
          {"tonic", indexOf(tonics, key.tonic)},
          {"modes", QStringList{"Major", "Minor"}},
          {"mode", key.mode == KeyMode::major ? 0 : 1},
          {"keyLocked", key.locked},
          {"soundEnabled", settings.soundEnabled},
          {"ukulele", model_.instrument() == Instrument::ukulele},
          {"ukuleleStyles", labels(allUkuleleStyles)},
          {"ukuleleStyle", indexOf(allUkuleleStyles, settings.effectiveUkuleleStyle())},
          {"playStyles", labels(allPianoPlayStyles)},
          {"playStyle", indexOf(allPianoPlayStyles, settings.playStyle)},
          {"difficulties", labels(allDifficulties)},
          {"difficulty", indexOf(allDifficulties, settings.difficulty)},
          {"countInEnabled", settings.countInEnabled},
          {"routeDescription", text(model_.audio().routeDescription())},
          {"autoConnectAudioPorts", settings.autoConnectAudioPorts},
          {"audioServer", text(model_.audioServer())},
          {"keyboardAudioOptions", keyboardAudioLabels},
          {"keyboardAudio", static_cast<int>(keyboardAudio.selected)},
          {"recordingInput", text(model_.audio().loopAudio().audioInputDescription())},
          {"alignment", alignment},
          {"alignmentText", QString::number(static_cast<int>(std::trunc(alignment))) + " ms"},
          {"progressions", QString::number(model_.savedProgressions().size())},
          {"loops", QString::number(model_.savedLoops().size())},
          {"audioBacked", QString::number(std::ranges::count_if(model_.savedLoops(), hasAudio))}};
}

// Only the sheet shown is derived: a store of years of loops costs nothing while its list is closed.
QVariantMap ModelBridge::sheetState() const {
  const std::optional<PresentedSheet> sheet = model_.presentedSheet();
  if (!sheet) return {};
  switch (*sheet) {
  case PresentedSheet::library: return libraryState();
  case PresentedSheet::saved: return savedProgressionsState(model_);
  case PresentedSheet::loops: return savedLoopsState(model_);
  case PresentedSheet::settings: return settingsState();
  }
  return {};
}

void ModelBridge::applyTemplate(const QString& id) {
  if (const ProgressionTemplate* found = ProgressionLibrary::find(id.toStdString())) model_.applyTemplate(*found);
}

void ModelBridge::saveProgression(const QString& name) {
  model_.saveCurrentProgression(name.isEmpty() ? AppModel::untitledProgression : name.toStdString());
}

void ModelBridge::loadProgression(int index) {
  if (index >= 0 && index < static_cast<int>(model_.savedProgressions().size()))
    model_.loadProgression(model_.savedProgressions()[static_cast<std::size_t>(index)]);
}

void ModelBridge::deleteSavedProgression(int index) {
  if (index >= 0) model_.deleteSavedProgressions({static_cast<std::size_t>(index)});
}

std::optional<SavedLoop> ModelBridge::savedLoop(const QString& id) const {
  const std::optional<Uuid> uuid = Uuid::parse(id.toStdString());
  const auto found = std::ranges::find(model_.savedLoops(), uuid, [](const SavedLoop& loop) { return std::optional(loop.id); });
  if (found == model_.savedLoops().end()) return std::nullopt;
  return *found;
}

void ModelBridge::loadLoop(const QString& id) {
  if (const std::optional<SavedLoop> loop = savedLoop(id)) model_.loadLoop(*loop);
}

void ModelBridge::duplicateLoop(const QString& id) {
  if (const std::optional<SavedLoop> loop = savedLoop(id)) model_.duplicateLoop(*loop);
}

void ModelBridge::exportLoop(const QString& id) {
  if (const std::optional<SavedLoop> loop = savedLoop(id)) model_.exportLoop(*loop);
}

void ModelBridge::deleteLoop(const QString& id) {
  if (const std::optional<SavedLoop> loop = savedLoop(id)) model_.deleteLoop(loop->id);
}

void ModelBridge::setListenEnabled(bool on) { model_.updateSettings([on](AppSettings& s) { s.listenEnabled = on; }); }

// 0: automatic; n: the n-th device listed.
void ModelBridge::selectDevice(int index) {
  const std::vector<MIDIDevice>& devices = model_.midi().devices();
  if (index <= 0 || index > static_cast<int>(devices.size()))
    model_.selectMIDIDevice(std::nullopt);
  else
    model_.selectMIDIDevice(devices[static_cast<std::size_t>(index - 1)]);
}

void ModelBridge::setShowScaleDegrees(bool on) {
  model_.updateSettings([on](AppSettings& s) { s.showScaleDegrees = on; });
}

void ModelBridge::setAccidental(int index) {
  if (index >= 0 && index < static_cast<int>(allAccidentalPreferences.size()))
    model_.updateSettings([index](AppSettings& s) { s.accidental = allAccidentalPreferences[static_cast<std::size_t>(index)]; });
}

void ModelBridge::setTonic(int index) {
  if (index < 0 || index >= static_cast<int>(tonics.size())) return;
  KeyState key = model_.key();
  key.tonic = tonics[static_cast<std::size_t>(index)];
  model_.setKey(key);
}

void ModelBridge::setMode(int index) {
  KeyState key = model_.key();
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

void ModelBridge::setAutoConnectAudioPorts(bool on) { model_.setAutoConnectAudioPorts(on); }

// The n-th option of the picker as it is shown: "Automatic", "None", then the sources.
void ModelBridge::selectKeyboardAudio(int index) {
  const KeyboardAudioOptions options = KeyboardAudioOptions::of(model_.keyboardAudioChoice(), model_.captureSources());
  if (index >= 0 && index < static_cast<int>(options.choices.size()))
    model_.selectKeyboardAudio(options.choices[static_cast<std::size_t>(index)]);
}

void ModelBridge::setAlignment(double milliseconds) {
  const double limit = AppSettings::latencyFineAdjustmentLimitMilliseconds;
  const double value = std::clamp(std::round(milliseconds), -limit, limit);
  model_.updateSettings([value](AppSettings& s) { s.audioLatencyFineAdjustmentMilliseconds = value; });
}

void ModelBridge::resetAlignment() {
  model_.updateSettings([](AppSettings& s) { s.audioLatencyFineAdjustmentMilliseconds.reset(); });
}

} // namespace zemtrio
