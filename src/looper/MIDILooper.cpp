// The looper's buttons, base recordings, the metronome and stopping. Playback and overdubs are in
// MIDILooperPlayback.cpp, the edits of the loop in MIDILooperEditing.cpp.

#include "looper/MIDILooper.h"

#include "loops/LoopLimits.h"
#include "loops/LoopTrimmer.h"
#include "loops/RecordedTake.h"
#include "midi/MIDIStatus.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/Weakly.h"
#include "core/Date.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace zemtrio {

namespace {

// A fixed-length recording waits this long past its end for messages stamped before it that are still on their way.
constexpr double lateMessageGrace = 0.05;

} // namespace

std::shared_ptr<MIDILooper> MIDILooper::make(MIDIService& midi, LoopAudioManaging& audio, Executor& main,
                                             Executor& scheduling, const Clock& clock) {
  std::shared_ptr<MIDILooper> looper(new MIDILooper(midi, audio, main, scheduling, clock));
  looper->followKeyboard();
  return looper;
}

// The subscription ends with the looper, so the handler never outlives it.
MIDILooper::MIDILooper(MIDIService& midi, LoopAudioManaging& audio, Executor& main, Executor& scheduling,
                       const Clock& clock)
    : midi_(midi), audio_(audio), main_(main), clock_(clock),
      output_(LooperMIDIOutput::make(midi.platform(), scheduling, clock)),
      keyboardWatch_(midi.changed().subscribe([this] { followKeyboard(); })) {}

MIDILooper::~MIDILooper() {
  playbackTimer_.cancel();
  metronomeTask_.cancel();
  clickRouteTask_.cancel();
  overdubTask_.cancel();
  recordingEndTask_.cancel();
}

void MIDILooper::followKeyboard() {
  const MIDIEndpointRef destination = keyboardDestination();
  if (destination == outputDestination_) return;
  outputDestination_ = destination;
  output_->redirect(destination);
}

MIDIEndpointRef MIDILooper::keyboardDestination() const {
  const std::optional<MIDIDevice>& device = midi_.connectedDevice();
  return device && device->destination ? *device->destination : 0;
}

void MIDILooper::recordTapped() {
  switch (transport_.phase) {
  case LooperTransportState::Phase::idle:
    beginBaseRecording();
    break;
  case LooperTransportState::Phase::countingIn:
  case LooperTransportState::Phase::armed:
    cancelArmedRecording();
    break;
  case LooperTransportState::Phase::recording:
    finishBaseRecording();
    break;
  case LooperTransportState::Phase::processing:
    break;
  case LooperTransportState::Phase::playing:
  case LooperTransportState::Phase::overdubArmed:
  case LooperTransportState::Phase::overdubbing:
    stopPlayback();
    break;
  }
}

void MIDILooper::playPauseTapped() {
  if (!currentLoop_) return;
  if (isPlaying())
    stopPlayback();
  else if (transport_.phase != LooperTransportState::Phase::processing)
    startPlayback();
}

void MIDILooper::receive(const MIDIMessage& message) {
  switch (transport_.phase) {
  case LooperTransportState::Phase::armed:
    if (message.kind() != MIDIMessageKind::noteOn) return;
    startRecordingAt(message);
    appendIncoming(message, *recordingStartSeconds_);
    break;
  case LooperTransportState::Phase::recording:
    appendIncoming(message, *recordingStartSeconds_);
    break;
  case LooperTransportState::Phase::overdubArmed:
    transitionToOverdubIfDue(messageSeconds(message));
    if (transport_.phase == LooperTransportState::Phase::overdubbing) appendOverdub(message);
    break;
  case LooperTransportState::Phase::overdubbing:
    appendOverdub(message);
    break;
  default:
    break;
  }
}

double MIDILooper::messageSeconds(const MIDIMessage& message) const {
  return message.hostTime == 0 ? clock_.nowSeconds() : HostClock::seconds(message.hostTime);
}

// Stops everything; the take in hand is kept: a base recording is finished (and stays paused) with its MIDI only, its
// audio cut short being dropped; a loop being processed is still published with its audio.
void MIDILooper::stopPlayback() {
  if (transport_.phase == LooperTransportState::Phase::recording) {
    audio_.cancelCapture();
    finishBaseRecording();
  }
  if (transport_.phase == LooperTransportState::Phase::countingIn ||
      transport_.phase == LooperTransportState::Phase::armed)
    cancelArmedRecording();
  ++asyncOperationGeneration_;
  stopMetronome();
  overdubTask_.cancel();
  playbackTimer_.cancel();
  playbackTimer_ = {};
  output_->stopPlayback();
  output_->panic();
  handedLayers_.reset();
  audio_.stopInstrumentSound();
  audio_.stopLoopPlayback();
  audio_.cancelCapture();
  if (currentLoop_ && playbackStartSeconds_) setPlayhead(std::fmod(elapsed(), currentLoop_->duration));
  playbackStartSeconds_.reset();
  clearPass();
  pendingLayerID_.reset();
  if (transport_.phase != LooperTransportState::Phase::processing) setTransport({});
}

void MIDILooper::setBpm(double bpm) {
  if (!std::isfinite(bpm)) return;
  publish(bpm_, std::clamp(bpm, slowestTempo, fastestTempo));
}

void MIDILooper::setMeter(MusicalMeter meter) { publish(meter_, meter); }

void MIDILooper::setCountInEnabled(bool enabled) { publish(countInEnabled_, enabled); }

void MIDILooper::setRecordingLength(std::optional<double> seconds) {
  if (seconds && !(*seconds >= LoopLimits::shortestLoopSeconds && *seconds <= LoopLimits::longestLoopSeconds))
    return;
  recordingLength_ = seconds;
}

// Recording

void MIDILooper::beginBaseRecording() {
  setCurrentLoop(std::nullopt);
  ++loopToken_;
  // A backup of the previous loop's layers must never be restored into the new one.
  clearQuantizationState();
  setPlayhead(0);
  clearPass();
  recordingStartSeconds_.reset();
  setCaptureErrorMessage(std::nullopt);
  pendingLoopID_ = Uuid::random();
  pendingLayerID_ = Uuid::random();
  audio_.armCapture(*pendingLoopID_, *pendingLayerID_, CaptureStart::firstNote);
  const int beats = beatsPerBar(meter_);
  setTransport(countInEnabled_ ? LooperTransportState::countingIn(beats)
                               : LooperTransportState{LooperTransportState::Phase::armed});
  startMetronome(countInEnabled_, beats, clickInterval());
}

void MIDILooper::cancelArmedRecording() {
  stopMetronome();
  recordingEndTask_.cancel();
  clearPass();
  recordingStartSeconds_.reset();
  pendingLoopID_.reset();
  pendingLayerID_.reset();
  audio_.cancelCapture();
  setTransport({});
}

void MIDILooper::startRecordingAt(const MIDIMessage& note) {
  recordingStartSeconds_ = messageSeconds(note);
  clearPass();
  setTransport({LooperTransportState::Phase::recording});
  audio_.beginCapture(note.hostTime);
  scheduleRecordingEnd();
}

double MIDILooper::longestRecording() const {
  const double limit = audio_.hasUSBAudioInput() ? longestRecordingWithAudio : LoopLimits::longestLoopSeconds;
  return recordingLength_ ? std::min(*recordingLength_, limit) : limit;
}

// The recording ends by itself at its limit (a fixed length, or the most a loop may last).
void MIDILooper::scheduleRecordingEnd() {
  recordingEndTask_.cancel();
  const double end = *recordingStartSeconds_ + longestRecording() + (recordingLength_ ? lateMessageGrace : 0);
  recordingEndTask_ = main_.postAfter(end - clock_.nowSeconds(), weakly(weak_from_this(), [](MIDILooper& looper) {
                                        if (looper.transport_.phase == LooperTransportState::Phase::recording)
                                          looper.finishBaseRecording();
                                      }));
}

void MIDILooper::appendIncoming(const MIDIMessage& message, double start) {
  if (!MIDIStatus::isChannelVoice(message.status)) return;
  const double time = std::max(messageSeconds(message) - start, 0.0);
  if (time > longestRecording()) return;
  if (pendingEvents_.size() >= mostEventsPerPass) {
    finishBaseRecording();
    return;
  }
  pendingEvents_.push_back({Uuid::random(), time, message.status, message.data1, message.data2});
  recordingHeld_.take(message.status, message.data1, message.data2);
  setPlayhead(time);
}

void MIDILooper::finishBaseRecording() {
  stopMetronome();
  recordingEndTask_.cancel();
  if (!recordingStartSeconds_) return;
  const double stop = std::max(clock_.nowSeconds() - *recordingStartSeconds_, LoopLimits::shortestLoopSeconds);
  const bool held = !recordingHeld_.empty();
  // A fixed length that was reached is the loop's length; a recording stopped sooner is trimmed as any other.
  const bool reachedItsLength = recordingLength_ && stop >= longestRecording();
  const double duration =
      reachedItsLength ? longestRecording()
                       : std::min(LoopTrimmer::trailingSilenceTrimmedDuration(pendingEvents_, stop, held),
                                  longestRecording());
  std::vector<TimedMIDIEvent> events = RecordedTake::closedAt(std::move(pendingEvents_), duration);
  recordingHeld_.clear();
  LoopAnalysis chords = RecordedTake::chords(events, duration, bpm_);
  SavedLoop loop = RecordedTake::loop(pendingLoopID_.value_or(Uuid::random()), pendingLayerID_.value_or(Uuid::random()),
                                      defaultLoopName(), bpm_, meter_, duration, std::move(events), std::move(chords));

  setTransport({LooperTransportState::Phase::processing});
  pendingEvents_.clear();
  recordingStartSeconds_.reset();
  pendingLoopID_.reset();
  pendingLayerID_.reset();
  const std::uint64_t generation = ++asyncOperationGeneration_;
  const std::uint64_t token = loopToken_;
  audio_.finishCapture(duration, [weak = weak_from_this(), loop = std::move(loop), token,
                                  generation](const LoopAudioManaging::CaptureOutcome& outcome) mutable {
    if (const auto looper = weak.lock()) looper->baseCaptureFinished(std::move(loop), token, generation, outcome);
  });
}

// Main thread, once the audio of the take is processed. The loop is published unless another one took its place
// meanwhile; it plays at once unless the looper was stopped meanwhile.
void MIDILooper::baseCaptureFinished(SavedLoop loop, std::uint64_t loopToken, std::uint64_t generation,
                                     const LoopAudioManaging::CaptureOutcome& outcome) {
  if (outcome.stem) {
    loop.audioStems = std::vector<AudioStemReference>{*outcome.stem};
    loop.playbackSource = LoopPlaybackSource::audio;
  }
  if (outcome.error) setCaptureErrorMessage(audioProcessingFailed + *outcome.error);
  if (loopToken != loopToken_) return;
  setCurrentLoop(std::move(loop));
  setTransport({});
  if (generation == asyncOperationGeneration_) startPlayback();
}

std::string MIDILooper::defaultLoopName() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  // "Dec 4, 9:05 PM": the month and the day period in the user's locale, day and hour without a leading zero.
  char month[32];
  char period[32];
  std::strftime(month, sizeof month, "%b", &parts);
  std::strftime(period, sizeof period, "%p", &parts);
  const int hour = parts.tm_hour % 12 == 0 ? 12 : parts.tm_hour % 12;
  char text[96];
  std::snprintf(text, sizeof text, "Loop %s %d, %d:%02d %s", month, parts.tm_mday, hour, parts.tm_min, period);
  return text;
}

// Metronome

double MIDILooper::clickInterval() const {
  return quarterNotesPerBar(meter_) * 60 / std::max(bpm_, 20.0) / beatsPerBar(meter_);
}

// The output sends the keyboard's clicks on the grid from now on, and the engine is handed the others ahead of
// their time (routeClick); here the count-in's states follow the beats.
void MIDILooper::startMetronome(bool countIn, int beats, double interval) {
  metronomeTask_.cancel();
  clickRouteTask_.cancel();
  clicks_ = {clock_.nowSeconds(), interval, beats, clicksOnKeyboard()};
  output_->startClicks(clicks_);
  routeClick(0);
  metronomeTask_ =
      main_.postAfter(0, weakly(weak_from_this(), [countIn](MIDILooper& looper) { looper.metronomeBeat(countIn, 0); }));
}

void MIDILooper::stopMetronome() {
  metronomeTask_.cancel();
  clickRouteTask_.cancel();
  output_->stopClicks();
  audio_.stopClicks();
}

// Beat `beat` (0: the first click, accented), or the one due now after a stall of this thread: the count-in's last
// beat arms the recording. Only the transport's states follow the beats here; the clicks sound without this thread.
void MIDILooper::metronomeBeat(bool countIn, std::int64_t beat) {
  const std::int64_t beats = clicks_.beatsPerBar;
  beat = std::max(
      beat, static_cast<std::int64_t>(std::floor((clock_.nowSeconds() - clicks_.startSeconds) / clicks_.interval)));
  if (countIn && beat >= beats && transport_.phase == LooperTransportState::Phase::countingIn)
    setTransport({LooperTransportState::Phase::armed});
  if (countIn && beat < beats) setTransport(LooperTransportState::countingIn(static_cast<int>(beats - beat)));
  metronomeTask_ = main_.postAfter(
      clickTime(beat + 1) - clock_.nowSeconds(),
      weakly(weak_from_this(), [countIn, beat](MIDILooper& looper) { looper.metronomeBeat(countIn, beat + 1); }));
}

// Who plays beat `beat`'s click, settled `clickLead` before it sounds: the keyboard (through the output, from that
// beat on) or the engine, handed the click now with its time. A stall of this thread shorter than the lead delays
// no click; after a longer one the clicks already due are left out rather than played late in a burst.
void MIDILooper::routeClick(std::int64_t beat) {
  beat = std::max(beat, beatDueBy(clock_.nowSeconds()));
  const bool onKeyboard = clicksOnKeyboard();
  if (onKeyboard != clicks_.onKeyboard) {
    clicks_.onKeyboard = onKeyboard;
    output_->clickOnKeyboard(onKeyboard, beat);
  }
  if (!onKeyboard) audio_.playClick(beat % clicks_.beatsPerBar == 0, clickTime(beat));
  clickRouteTask_ = main_.postAfter(clickTime(beat + 1) - clickLead - clock_.nowSeconds(),
                                    weakly(weak_from_this(), [beat](MIDILooper& looper) { looper.routeClick(beat + 1); }));
}

// The first beat whose click has not passed by `seconds` (give or take a millisecond).
std::int64_t MIDILooper::beatDueBy(double seconds) const {
  return static_cast<std::int64_t>(std::ceil((seconds - clicks_.startSeconds - 0.001) / clicks_.interval));
}

bool MIDILooper::clicksOnKeyboard() const { return !audio_.hasUSBAudioInput() && keyboardDestination() != 0; }

double MIDILooper::clickTime(std::int64_t beat) const {
  return clicks_.startSeconds + static_cast<double>(beat) * clicks_.interval;
}

} // namespace zemtrio
