// Loop playback (the loop's events handed to the MIDI output, or the stems) and overdub passes.

#include "looper/MIDILooper.h"

#include "loops/RecordedTake.h"
#include "midi/MIDIStatus.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/Weakly.h"
#include "core/Date.h"

#include <algorithm>
#include <cmath>

namespace zemtrio {

bool MIDILooper::isPlaying() const {
  return transport_.phase == LooperTransportState::Phase::playing ||
         transport_.phase == LooperTransportState::Phase::overdubArmed ||
         transport_.phase == LooperTransportState::Phase::overdubbing;
}

bool MIDILooper::playsMIDI() const {
  return isPlaying() && currentLoop_ && playbackStartSeconds_ &&
         currentLoop_->effectivePlaybackSource() == LoopPlaybackSource::midi;
}

double MIDILooper::elapsed() const {
  return playbackStartSeconds_ ? std::max(clock_.nowSeconds() - *playbackStartSeconds_, 0.0) : 0.0;
}

// Resumes at the playhead: the run's time zero is placed that far in the past. The output sends the loop; the timer
// here only moves the playhead.
void MIDILooper::startPlayback() {
  if (!currentLoop_ || !(currentLoop_->duration > 0)) return;
  output_->panic();
  playbackStartSeconds_ = clock_.nowSeconds() - playhead_;
  setTransport({LooperTransportState::Phase::playing});
  if (currentLoop_->effectivePlaybackSource() == LoopPlaybackSource::audio)
    audio_.startLoopPlayback(*currentLoop_, playhead_);
  else
    playMIDIAfter(playhead_ - 0.000001);
  playbackTimer_.cancel();
  playbackTimer_ = main_.postRepeating({0, playheadInterval, playheadInterval / 4},
                                       weakly(weak_from_this(), [](MIDILooper& looper) { looper.playbackTick(); }));
}

// The loop as it sounds now, from just after `elapsed` into the run.
void MIDILooper::playMIDIAfter(double elapsed) {
  handedLayers_ = std::make_shared<const std::vector<LoopLayer>>(playingLayers());
  output_->play({handedLayers_, currentLoop_->duration, *playbackStartSeconds_, elapsed});
}

// Main thread, after the loop or the preview changed: the output goes on with the layers that sound now.
void MIDILooper::handOverChangedLayers() {
  if (!playsMIDI() || (handedLayers_ && *handedLayers_ == playingLayers())) return;
  handedLayers_ = std::make_shared<const std::vector<LoopLayer>>(playingLayers());
  output_->replaceLayers(handedLayers_);
}

// A preview plays instead of the loop's own layers.
const std::vector<LoopLayer>& MIDILooper::playingLayers() const {
  return quantizationPreview_ ? *quantizationPreview_ : currentLoop_->layers;
}

void MIDILooper::playbackTick() {
  if (!currentLoop_ || !(currentLoop_->duration > 0) || !playbackStartSeconds_) return;
  setPlayhead(runPosition());
  if (transport_.phase == LooperTransportState::Phase::overdubArmed) transitionToOverdubIfDue(std::nullopt);
}

void MIDILooper::restartAudioPlaybackIfNeeded() {
  if (currentLoop_ && currentLoop_->effectivePlaybackSource() == LoopPlaybackSource::audio && isPlaying())
    audio_.startLoopPlayback(*currentLoop_, runPosition());
}

// Where the running loop is now; the published playhead lags by up to a frame of the screen.
double MIDILooper::runPosition() const { return std::fmod(elapsed(), currentLoop_->duration); }

// An edit changes what MIDI playback sends: notes it started may never get their note-off. Called after the edit
// was handed over, so that the panic follows whatever the output sent before it.
void MIDILooper::panicWhileMIDIPlays() {
  if (playsMIDI()) output_->panic();
}

// Overdub

void MIDILooper::overdubTapped() {
  if (transport_.phase != LooperTransportState::Phase::playing || !currentLoop_ || !(currentLoop_->duration > 0))
    return;
  const double duration = currentLoop_->duration;
  const double now = elapsed();
  overdubTargetElapsed_ = duration * (std::floor(now / duration) + 1);
  pendingEvents_.clear();
  recordingHeld_.clear();
  pendingLayerID_ = Uuid::random();
  audio_.armCapture(currentLoop_->id, *pendingLayerID_, CaptureStart::loopBoundary);
  setTransport({LooperTransportState::Phase::overdubArmed});
  overdubTask_.cancel();
  overdubTask_ = main_.postAfter(std::max(*overdubTargetElapsed_ - now, 0.0),
                                 weakly(weak_from_this(), [](MIDILooper& looper) { looper.beginOverdubAtBoundary(); }));
}

void MIDILooper::cancelOverdub() {
  if (transport_.phase != LooperTransportState::Phase::overdubArmed &&
      transport_.phase != LooperTransportState::Phase::overdubbing)
    return;
  overdubTask_.cancel();
  clearPass();
  pendingLayerID_.reset();
  audio_.cancelCapture();
  setTransport({LooperTransportState::Phase::playing});
}

void MIDILooper::clearPass() {
  pendingEvents_.clear();
  recordingHeld_.clear();
  overdubTargetElapsed_.reset();
  overdubStartElapsed_.reset();
}

// The pass starts exactly at the boundary, whenever this runs, and lasts one loop.
void MIDILooper::beginOverdubAtBoundary() {
  if (transport_.phase != LooperTransportState::Phase::overdubArmed || !currentLoop_ || !overdubTargetElapsed_)
    return;
  overdubTask_.cancel();
  const double target = *overdubTargetElapsed_;
  overdubStartElapsed_ = target;
  pendingEvents_.clear();
  recordingHeld_.clear();
  audio_.beginCapture(playbackStartSeconds_ ? HostClock::hostTime(*playbackStartSeconds_ + target)
                                            : clock_.nowHostTime());
  setTransport({LooperTransportState::Phase::overdubbing});
  const double remaining = currentLoop_->duration + target - elapsed();
  overdubTask_ = main_.postAfter(std::max(remaining, 0.0),
                                 weakly(weak_from_this(), [](MIDILooper& looper) { looper.finishOverdub(); }));
}

void MIDILooper::transitionToOverdubIfDue(std::optional<double> messageSeconds) {
  if (transport_.phase != LooperTransportState::Phase::overdubArmed || !overdubTargetElapsed_) return;
  const double target = *overdubTargetElapsed_;
  bool due = target <= 0;
  if (messageSeconds && playbackStartSeconds_)
    due = target <= *messageSeconds - *playbackStartSeconds_;
  else if (playbackStartSeconds_)
    due = target <= elapsed();
  if (due) beginOverdubAtBoundary();
}

// A message of the pass at its own time stamp in the pass (as the base recording takes them).
void MIDILooper::appendOverdub(const MIDIMessage& message) {
  if (!MIDIStatus::isChannelVoice(message.status) || !overdubStartElapsed_ || !currentLoop_) return;
  const double duration = currentLoop_->duration;
  const double runTime = playbackStartSeconds_ ? messageSeconds(message) - *playbackStartSeconds_ : 0.0;
  const double time = runTime - *overdubStartElapsed_;
  if (time < 0 || time > duration + overdubTolerance || pendingEvents_.size() >= mostEventsPerPass) return;
  pendingEvents_.push_back({Uuid::random(), std::min(time, duration), message.status, message.data1, message.data2});
  recordingHeld_.take(message.status, message.data1, message.data2);
}

void MIDILooper::finishOverdub() {
  if (!currentLoop_) return;
  std::vector<TimedMIDIEvent> events = RecordedTake::closedAt(std::move(pendingEvents_), currentLoop_->duration);
  recordingHeld_.clear();
  const Uuid layerID = pendingLayerID_.value_or(Uuid::random());
  pendingEvents_.clear();
  overdubTargetElapsed_.reset();
  overdubStartElapsed_.reset();
  pendingLayerID_.reset();
  setTransport({LooperTransportState::Phase::playing});
  ++asyncOperationGeneration_;
  audio_.finishCapture(currentLoop_->duration,
                       [weak = weak_from_this(), layerID, events = std::move(events),
                        token = loopToken_](const LoopAudioManaging::CaptureOutcome& outcome) mutable {
                         if (const auto looper = weak.lock())
                           looper->overdubCaptureFinished(layerID, std::move(events), token, outcome);
                       });
}

// Main thread, once the pass's audio is processed: the layer joins the loop as it is now (edits made meanwhile
// stay), as long as it is still the same loop.
void MIDILooper::overdubCaptureFinished(Uuid layerID, std::vector<TimedMIDIEvent> events, std::uint64_t loopToken,
                                        const LoopAudioManaging::CaptureOutcome& outcome) {
  if (outcome.error) setCaptureErrorMessage(audioOverdubFailed + *outcome.error);
  if (loopToken != loopToken_ || !currentLoop_ || events.empty()) return;
  clearQuantizationState();
  SavedLoop loop = *currentLoop_;
  const auto overdubs = std::count_if(loop.layers.begin(), loop.layers.end(),
                                      [](const LoopLayer& layer) { return !layer.isBase; });
  LoopLayer layer;
  layer.id = layerID;
  layer.name = "Overdub " + std::to_string(overdubs + 1);
  layer.events = std::move(events);
  loop.layers.push_back(std::move(layer));
  if (outcome.stem) {
    if (!loop.audioStems) loop.audioStems.emplace();
    loop.audioStems->push_back(*outcome.stem);
  }
  touchAndPublish(std::move(loop));
  refreshAnalysis();
  restartAudioPlaybackIfNeeded();
}

} // namespace zemtrio
