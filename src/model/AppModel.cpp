/*
 * Builds the application model and joins its parts, then handles the operations that cross them:
 * changing settings or mode, opening the looper, keeping a phrase and showing a sheet. The parts
 * share the services and the change signal, and reach back into the model through callbacks given
 * at construction. Setters publish the new value first and then let the parts that depend on it
 * react.
 */
#include "model/AppModel.h"

#include "model/KeyboardAudioOptions.h"

#include "platform/runtime/Weakly.h"
#include "theory/KeySignature.h"

#include <cmath>
#include <limits>

namespace zemtrio {

namespace {

// "Kept 8 bars at 100 BPM", or why the looper's tempo was taken.
std::string keptNotice(const KeptPhrase& kept) {
  const SavedLoop& loop = kept.loop;
  const long bpm = std::lround(loop.bpm);
  if (!kept.tempoFound) return "Kept at " + std::to_string(bpm) + " BPM: no steady beat found";
  // Minutes times tempo gives quarter notes, divided by those in a bar: 19.2 seconds at 100 BPM is
  // 32 quarter notes, or 8 bars of four.
  const long bars = std::lround(loop.duration * loop.bpm / 60 / quarterNotesPerBar(loop.meter));
  return "Kept " + std::to_string(bars) + (bars == 1 ? " bar" : " bars") + " at " + std::to_string(bpm) + " BPM";
}

} // namespace

std::shared_ptr<AppModel> AppModel::make(AppEnvironment environment) {
  // The constructor is private, so std::make_shared cannot reach it.
  return std::shared_ptr<AppModel>(new AppModel(std::move(environment)));
}

// Members are built in their order of declaration, and later ones need earlier ones: saved_ takes
// the looper workspace, and playback_ takes a seed from drawSeed(), which needs random_ ready.
AppModel::AppModel(AppEnvironment environment)
    : environment_(std::move(environment)), services_(environment_),
      computerKeys_(services_, environment_.clock, settings_,
                    [this](const MIDIMessage& message) { followHeldKeys(message); }),
      random_(environment_.randomSeed ? *environment_.randomSeed : std::random_device{}()),
      chordGesture_(
          environment_.main, [this](const std::vector<int>& midis) { return identify(midis, false); },
          [this](const DetectedChord& chord, const std::vector<int>& midis) { appendConfirmedChord(chord, midis); }),
      looperWorkspace_(LooperWorkspace::make(environment_, services_, changed_)),
      saved_(SavedItems::make(environment_.main, services_, *looperWorkspace_, changed_, alert_,
                              [this](const SavedLoop& loop) { replaceLoop(loop); })),
      events_(ServiceEvents::make(environment_, services_, settings_, changed_, alert_,
                                  {[this](const MIDIMessage& message) { receiveMIDI(message); },
                                   [this](const std::optional<MIDIDevice>& device) { handleMIDIConnection(device); },
                                   [this] { handleInterruption(); },
                                   [this] { return presentedSheet_ == PresentedSheet::settings; }})),
      playback_(
          ProgressionPlayback::make(environment_, services_, {settings_, instrument_}, changed_, alert_, drawSeed())) {}

TaskHandle AppModel::after(double seconds, std::function<void(AppModel&)> action) {
  return environment_.main.postAfter(seconds, weakly(weak_from_this(), std::move(action)));
}

std::uint64_t AppModel::drawSeed() {
  // Starts at 1, so 0 is never drawn.
  return std::uniform_int_distribution<std::uint64_t>(1, std::numeric_limits<std::uint64_t>::max())(random_);
}

double AppModel::drawUnit() { return std::uniform_real_distribution<double>(0, 1)(random_); }

std::string AppModel::effectiveSpellingKey() const {
  // A fixed preference overrides the progression's key: "C" stands for sharps and "F" for flats.
  switch (settings_.accidental) {
  case AccidentalPreference::sharp:
    return "C";
  case AccidentalPreference::flat:
    return "F";
  case AccidentalPreference::automatic:
    break;
  }
  // The strict theory spells by the key's signature, which a minor key's tonic alone does not tell ("Dm").
  return settings_.strictTheory ? KeySignature::spellingKey(key()) : key().tonic;
}

KeyboardAudioChoice AppModel::keyboardAudioChoice() const { return KeyboardAudioOptions::chosenIn(settings_); }

void AppModel::setLearnMode(LearnMode mode) {
  publish(changed_, learnMode_, mode);
  // Reads the field after it is set: any mode but progression drops the chord gesture under way.
  if (learnMode_ != LearnMode::progression) chordGesture_.reset();
}

void AppModel::setSettings(AppSettings settings) {
  publish(changed_, settings_, std::move(settings));
  playback_->update();
}

void AppModel::openLooper() {
  // Tested before anything stops, so without a keyboard the call leaves playback and input as they
  // were.
  if (!looperWorkspace_->hasKeyboard()) return;
  playback_->stop(true);
  chordGesture_.reset();
  publish(changed_, showingChordModeSelector_, false);
  looperWorkspace_->show();
}

void AppModel::keepThat(PhraseChoice choice) {
  if (!looperWorkspace_->hasKeyboard()) return;
  // Fetched before the looper opens: with nothing to keep, the user stays in the present workspace
  // and sees only the notice.
  const std::optional<KeptPhrase> kept = looperWorkspace_->keep(choice);
  if (!kept) {
    notice_.show(nothingToKeep);
    return;
  }
  openLooper();
  saved_->loadLoop(kept->loop);
  // Over an unsaved take the question comes first, and nothing is kept yet.
  if (!saved_->loopAwaitingConfirmation()) notice_.show(keptNotice(*kept));
}

// The settings list the capture sources as they are when they open.
void AppModel::setPresentedSheet(std::optional<PresentedSheet> sheet) {
  // Set before the listing, because the check handed to events_ at construction reads this field
  // to tell whether the settings are open.
  publish(changed_, presentedSheet_, sheet);
  if (sheet == PresentedSheet::settings) events_->listCaptureSources();
}

} // namespace zemtrio
