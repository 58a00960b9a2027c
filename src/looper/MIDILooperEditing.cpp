// The edits of the current loop and of the next recording's tempo, and the observable state.

#include "looper/MIDILooper.h"

#include "loops/LoopAnalyzer.h"
#include "loops/Quantizer.h"
#include "core/Date.h"
#include "theory/ChordEngine.h"
#include "theory/NoteNaming.h"
#include "theory/SuggestionEngine.h"

#include <algorithm>

namespace zemtrio {

namespace {

constexpr std::size_t mostTaps = 6;
constexpr double tapPause = 2;

// Text of nothing but whitespace leaves first at the end and last at the beginning, so the
// comparison fails and the result is empty.
std::string trimmed(const std::string& text) {
  const auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
  return first < last ? std::string(first, last) : std::string();
}

void removeStemsOf(SavedLoop& loop, const Uuid& layerID) {
  if (loop.audioStems)
    std::erase_if(*loop.audioStems, [&](const AudioStemReference& stem) { return stem.layerID == layerID; });
}

} // namespace

void MIDILooper::tapTempo() {
  const double now = clock_.nowSeconds();
  // The tempo can go as low as the pause allows: taps 2 s apart still count and give 60 / 2 = 30,
  // the slowest tempo.
  if (!tapTimes_.empty() && now - tapTimes_.back() > tapPause) tapTimes_.clear();
  tapTimes_.push_back(now);
  if (tapTimes_.size() > mostTaps) tapTimes_.erase(tapTimes_.begin());
  if (tapTimes_.size() < 2) return;
  // The gaps between taps add up to last minus first, so six taps over 2.5 s make five gaps of 0.5
  // s, which is 120 BPM.
  const double mean = (tapTimes_.back() - tapTimes_.front()) / static_cast<double>(tapTimes_.size() - 1);
  // Taps that read the same clock time give a mean of 0, which must not reach the division.
  setBpm(mean > 0 ? 60 / mean : fastestTempo);
}

void MIDILooper::setPlaybackSource(LoopPlaybackSource source) {
  if (!currentLoop_) return;
  const bool hasStems = currentLoop_->audioStems && !currentLoop_->audioStems->empty();
  // A loop without stems can only play its MIDI, whatever was asked for.
  const LoopPlaybackSource requested = hasStems ? source : LoopPlaybackSource::midi;
  if (requested == currentLoop_->effectivePlaybackSource()) return;
  SavedLoop loop = *currentLoop_;
  loop.playbackSource = requested;
  touchAndPublish(std::move(loop));
  // Dropped before playback starts again below, because playingLayers() prefers a preview to the
  // loop's own layers.
  setQuantizationPreview(std::nullopt);
  quantizationBackup_.reset();
  setCanUndoQuantization(false);
  if (!isPlaying()) return;
  audio_.stopLoopPlayback();
  output_->stopPlayback();
  output_->panic();
  // The run's time zero stays, so the new source goes on where the old one was. Audio takes the
  // position within the loop, MIDI the time since the run began: 10 s into a 4 s loop these are 2
  // and 10.
  if (requested == LoopPlaybackSource::audio)
    audio_.startLoopPlayback(*currentLoop_, runPosition());
  else
    playMIDIAfter(elapsed());
}

// Always from the loop's own layers, so that previews at other strengths do not build on each other; the backup
// keeps the layers from before the first preview.
void MIDILooper::previewQuantization(double strength, int division) {
  if (!currentLoop_ || currentLoop_->effectivePlaybackSource() != LoopPlaybackSource::midi) return;
  // The backup outlives applyQuantization(), so after a second preview and apply, undo still
  // returns to the layers from before the first.
  if (!quantizationBackup_) quantizationBackup_ = currentLoop_->layers;
  std::vector<LoopLayer> preview = currentLoop_->layers;
  for (LoopLayer& layer : preview)
    layer.events = Quantizer::quantize(layer.events, currentLoop_->bpm, currentLoop_->duration, strength, division);
  setQuantizationPreview(std::move(preview));
  panicWhileMIDIPlays();
}

void MIDILooper::applyQuantization() {
  if (!currentLoop_ || !quantizationPreview_) return;
  editLayers(std::move(*quantizationPreview_));
  setQuantizationPreview(std::nullopt);
  setCanUndoQuantization(quantizationBackup_.has_value());
  refreshAnalysis();
  panicWhileMIDIPlays();
}

void MIDILooper::cancelQuantizationPreview() {
  clearQuantizationState();
  panicWhileMIDIPlays();
}

// Works on a preview not yet applied as well as on an applied one: the backup goes back into the
// loop and the preview is dropped either way.
void MIDILooper::undoQuantization() {
  if (!currentLoop_ || !quantizationBackup_) return;
  editLayers(std::move(*quantizationBackup_));
  quantizationBackup_.reset();
  setCanUndoQuantization(false);
  setQuantizationPreview(std::nullopt);
  refreshAnalysis();
  panicWhileMIDIPlays();
}

void MIDILooper::undoLastOverdub() {
  // The backup and the preview are whole lists of layers from before this edit; kept, a later undo
  // or apply would bring the removed overdub back.
  clearQuantizationState();
  if (!currentLoop_) return;
  SavedLoop loop = *currentLoop_;
  // Finished overdubs are appended to the layers, so the first match from the back is the newest.
  const auto last = std::find_if(loop.layers.rbegin(), loop.layers.rend(), [](const LoopLayer& layer) {
    return !layer.isBase;
  });
  if (last == loop.layers.rend()) return;
  // Comes before the erase, which invalidates `last` and the id read through it.
  removeStemsOf(loop, last->id);
  // A reverse iterator's base() is one place past its element, hence the step. With layers base,
  // A, B, `last` is B at index 2, last.base() is the end, and std::next(last).base() is index 2.
  loop.layers.erase(std::next(last).base());
  touchAndPublish(std::move(loop));
  // Reads currentLoop_, so it has to follow the publishing of the edit.
  refreshAnalysis();
  restartAudioPlaybackIfNeeded();
  panicWhileMIDIPlays();
}

void MIDILooper::deleteLayer(const Uuid& id) {
  clearQuantizationState();
  if (!currentLoop_) return;
  const auto found = std::find_if(currentLoop_->layers.begin(), currentLoop_->layers.end(),
                                  [&](const LoopLayer& layer) { return layer.id == id; });
  if (found == currentLoop_->layers.end() || found->isBase) return;
  SavedLoop loop = *currentLoop_;
  std::erase_if(loop.layers, [&](const LoopLayer& layer) { return layer.id == id; });
  removeStemsOf(loop, id);
  touchAndPublish(std::move(loop));
  refreshAnalysis();
  restartAudioPlaybackIfNeeded();
  // After the edit, so that the panic follows what the output sent of the layer.
  output_->panic();
}

void MIDILooper::toggleMute(const Uuid& layerID) {
  clearQuantizationState();
  if (!currentLoop_) return;
  SavedLoop loop = *currentLoop_;
  const auto found = std::find_if(loop.layers.begin(), loop.layers.end(),
                                  [&](const LoopLayer& layer) { return layer.id == layerID; });
  if (found == loop.layers.end()) return;
  found->muted = !found->muted;
  touchAndPublish(std::move(loop));
  refreshAnalysis();
  restartAudioPlaybackIfNeeded();
  panicWhileMIDIPlays();
}

void MIDILooper::updateChordSegment(const Uuid& id, const std::string& name) {
  if (!currentLoop_) return;
  SavedLoop loop = *currentLoop_;
  const auto segment = std::find_if(loop.chordSegments.begin(), loop.chordSegments.end(),
                                    [&](const AnalyzedChordSegment& candidate) { return candidate.id == id; });
  if (segment == loop.chordSegments.end()) return;
  const std::string newName = trimmed(name);
  // A name that does not parse leaves the segment as it was.
  if (!ChordEngine::parse(newName)) return;
  segment->name = newName;
  const KeyState key = loop.key.value_or(KeyState{});
  const int tonic = NoteNaming::pitchClass(key.tonic).value_or(0);
  const std::optional<int> degree = SuggestionEngine::degree(newName, tonic, key.mode);
  // A chord without a degree in the key loses its numeral, so that the old chord's does not stay
  // beside the new name.
  segment->roman = degree ? std::optional<std::string>(SuggestionEngine::romanName(key.mode, *degree)) : std::nullopt;
  // No refreshAnalysis() here: it replaces all the segments, the renamed one included.
  touchAndPublish(std::move(loop));
}

// The loop token stays the same, so an overdub still being processed joins the loop given here.
void MIDILooper::updateCurrentLoopMetadata(const SavedLoop& loop) {
  setCurrentLoop(loop);
  setBpm(loop.bpm);
  setMeter(loop.meter);
}

void MIDILooper::replaceCurrentLoop(const SavedLoop& loop) {
  clearQuantizationState();
  stopPlayback();
  // overdubCaptureFinished() compares this token, so a pass recorded over the old loop is not
  // added to the new one.
  ++loopToken_;
  setCurrentLoop(loop);
  setBpm(loop.bpm);
  setMeter(loop.meter);
  setCaptureErrorMessage(std::nullopt);
  setTransport({});
}

void MIDILooper::clearLoop() {
  stopPlayback();
  ++loopToken_;
  setCurrentLoop(std::nullopt);
  clearQuantizationState();
  // startPlayback() resumes at the playhead, so it must not keep a position from the cleared loop.
  setPlayhead(0);
  setTransport({});
  pendingLoopID_.reset();
  pendingLayerID_.reset();
  audio_.cancelCapture();
}

// The loop's own tempo sets the analysis grid (the looper's tempo is the next recording's).
void MIDILooper::refreshAnalysis() {
  if (!currentLoop_) return;
  SavedLoop loop = *currentLoop_;
  LoopAnalysis analysis = LoopAnalyzer::analyze(loop.layers, loop.duration, loop.bpm, loop.key);
  loop.key = std::move(analysis.key);
  loop.chordSegments = std::move(analysis.chordSegments);
  // Published without touchAndPublish(): the edit before it has already set updatedAt.
  setCurrentLoop(std::move(loop));
}

void MIDILooper::clearQuantizationState() {
  quantizationBackup_.reset();
  setQuantizationPreview(std::nullopt);
  setCanUndoQuantization(false);
}

// The caller has checked that there is a current loop.
void MIDILooper::editLayers(std::vector<LoopLayer> layers) {
  SavedLoop loop = *currentLoop_;
  loop.layers = std::move(layers);
  touchAndPublish(std::move(loop));
}

void MIDILooper::touchAndPublish(SavedLoop loop) {
  loop.updatedAt = Date::now();
  setCurrentLoop(std::move(loop));
}

// The observable state: each change is announced once.

void MIDILooper::setTransport(LooperTransportState state) { publish(transport_, state); }
void MIDILooper::setPlayhead(double seconds) { publish(playhead_, seconds); }
void MIDILooper::setCurrentLoop(std::optional<SavedLoop> loop) {
  // Compared here as well as in publish(), so that an equal loop does not raise the revision.
  if (currentLoop_ == loop) return;
  // Raised before the announcement, so that a listener finds the new number with the new loop.
  ++loopRevision_;
  publish(currentLoop_, std::move(loop));
  // After publishing, since it reads currentLoop_. It compares the layers, so a renamed chord does
  // not disturb the output.
  handOverChangedLayers();
}
void MIDILooper::setQuantizationPreview(std::optional<std::vector<LoopLayer>> preview) {
  // Dropping a preview also passes through here, which gives the output the loop's own layers
  // again while MIDI plays.
  if (publish(quantizationPreview_, std::move(preview))) handOverChangedLayers();
}
void MIDILooper::setCanUndoQuantization(bool value) { publish(canUndoQuantization_, value); }
void MIDILooper::setCaptureErrorMessage(std::optional<std::string> message) {
  publish(captureErrorMessage_, std::move(message));
}

} // namespace zemtrio
