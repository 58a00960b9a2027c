/*
 * Runs the live sound from the main executor: start() builds the nodes on the backend's graph, and
 * once that graph is running the piano is decoded in the background until pianoLoaded() makes the
 * transport and publishes readiness. Backend notifications are posted to main and end in
 * restartIfNeeded(), which rebuilds on a new graph or resumes the players on the old one.
 * Preparing a progression polls the same flags that loading sets. Each piano note gets a rising
 * sequence number, and later releases go by that number instead of by voice. Looper calls pass to
 * the capture and the stems, which share one serial queue.
 */
#include "playback/NativeAudioEngine.h"

#include "platform/audiofile/AudioFileCodecs.h"
#include "platform/runtime/QueueLabel.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/Weakly.h"
#include "sampler/ProgressionPCMRenderer.h"

#include <algorithm>
#include <cmath>

namespace zemtrio {

namespace {

// Host time counts nanoseconds here: the chord lead of 0.015 s becomes 15,000,000 ticks.
std::uint64_t hostTicks(double seconds) { return static_cast<std::uint64_t>(std::llround(seconds * 1e9)); }

} // namespace

std::shared_ptr<NativeAudioEngine> NativeAudioEngine::make(Backend& backend, EngineSamples samples,
                                                           Executors executors, const Clock& clock) {
  // The constructor is private, so make_shared cannot reach it; the shared_ptr must exist before
  // start(), which hands out weak_from_this().
  return std::shared_ptr<NativeAudioEngine>(new NativeAudioEngine(backend, std::move(samples), executors, clock));
}

NativeAudioEngine::NativeAudioEngine(Backend& backend, EngineSamples samples, Executors executors, const Clock& clock)
    : backend_(backend), samples_(std::move(samples)), executors_(executors), clock_(clock),
      loopAudioQueue_(std::make_unique<SerialQueue>(QueueLabel::loopAudio)),
      capture_(LoopAudioCapture::make(executors.main, *loopAudioQueue_, clock)),
      stems_(StemPlayback::make(executors.main, *loopAudioQueue_, clock)) {}

// The loader stops between notes and its threads end before the rest goes; the backend's notifications stop
// coming here.
NativeAudioEngine::~NativeAudioEngine() {
  // An engine whose start never found a running graph registered no handler, and leaves the
  // backend's alone.
  if (observing_) backend_.setAudioNotificationHandler({});
}

void NativeAudioEngine::start() {
  // Set only after the graph was found running, so a failed start passes here again on the next
  // call.
  if (didConfigure_) return;
  AudioGraph& graph = backend_.audio();
  // A start tried again builds nothing twice.
  if (!nodes_ || nodes_->graph != &graph) buildOn(graph);
  if (!graph.isRunning()) {
    // Preparation counts as finished although nothing was loaded: poll() then tries the output
    // again at once and can answer outputUnavailable without waiting out the deadline.
    setReady(isReady_, false);
    preparationFinished_ = true;
    return;
  }
  nodes_->playAll();
  didConfigure_ = true;
  updateRoute();
  if (!observing_) {
    observing_ = true;
    // The handler holds the engine weakly, so registering it does not keep the engine alive, and
    // handle() runs on main whatever thread the backend calls from.
    backend_.setAudioNotificationHandler([weakEngine = weak_from_this(), &main = executors_.main](
                                             AudioNotification notification) {
      main.post(weakly(weakEngine, [notification](NativeAudioEngine& engine) { engine.handle(notification); }));
    });
  }
  startLoadingPiano();
}

// Once the piano is loading, its voices keep its rate on every graph: after a server came back at another rate the
// players interpolate.
void NativeAudioEngine::buildOn(AudioGraph& graph) {
  // While decoding loader_ is set, afterwards the buffers are filled. With neither, as after a
  // failed start, another graph may still choose the rate.
  if (!loader_ && pianoBank_.buffers.empty()) pianoFormat_ = playingFormat(graph);
  nodes_ = EngineNodes::build(graph, pianoFormat_, executors_.main);
}

// The output's rate, where the recordings can be converted to it.
AudioFormat NativeAudioEngine::playingFormat(const AudioGraph& graph) const {
  const double rate = graph.outputFormat().sampleRate;
  const bool converts =
      AudioFileCodecs::canResample(rate) && AudioFileCodecs::canResample(samples_.pianoFormat.sampleRate);
  // With recordings at 44.1 kHz and an output at 48 kHz, the result is 48 kHz if both rates can be
  // resampled, else 44.1 kHz. The channel count stays the recordings' either way.
  return {converts ? rate : samples_.pianoFormat.sampleRate, samples_.pianoFormat.channelCount};
}

void NativeAudioEngine::startLoadingPiano() {
  // A failed start may have left this true; polls must wait for the load that begins now.
  preparationFinished_ = false;
  loader_ = std::make_unique<PianoBankLoader>(
      PianoBankLoader::atRate(samples_.piano, pianoFormat_.sampleRate), executors_.main,
      [weakEngine = weak_from_this()](PianoBank bank) {
        if (const auto engine = weakEngine.lock()) engine->pianoLoaded(std::move(bank));
      });
}

void NativeAudioEngine::pianoLoaded(PianoBank bank) {
  loader_.reset();
  pianoBank_ = std::move(bank);
  preparationFinished_ = true;
  // An incomplete bank is kept but gives no transport and no readiness, so even the notes that did
  // load stay silent. The transport is made before setReady() emits, so listeners already find it.
  if (pianoBank_.isComplete()) makeTransport();
  setReady(isReady_, pianoBank_.isComplete());
}

void NativeAudioEngine::makeTransport() {
  transport_ = ProgressionAudioTransport::make(*nodes_->progressionPlayer, pianoBank_, executors_.progressionQueue,
                                               clock_);
  // A transport made after the ukulele was loaded, on a new graph for instance, starts with an
  // empty ukulele bank and would refuse to play it.
  if (ukuleleSamples_) transport_->setUkuleleSamples(*ukuleleSamples_);
}

void NativeAudioEngine::restartIfNeeded() {
  if (!nodes_) return;
  AudioGraph& graph = backend_.audio();
  if (nodes_->graph != &graph) {
    // The stems feed the old graph's loop mixer, so they stop before buildOn() replaces the nodes.
    stems_->stop();
    buildOn(graph);
    if (transport_) {
      // The old transport is tied to the old graph's player. Its stop also clears its handlers, so
      // the progression ends without a failure call and does not resume by itself on the new
      // transport.
      transport_->stop(false);
      makeTransport();
    }
    updateRoute();
  }
  if (!didConfigure_) {
    start();
    return;
  }
  nodes_->playAll();
}

void NativeAudioEngine::handle(AudioNotification notification) {
  switch (notification) {
  case AudioNotification::routeChange:
    // Listeners hear of the interruption before anything is restarted, so they can end their own
    // playback first.
    interrupted();
    updateRoute();
    refreshLoopInputRoute();
    restartIfNeeded();
    break;
  case AudioNotification::connectionsChanged:
    updateRoute();
    refreshLoopInputRoute();
    break;
  case AudioNotification::interruptionBegan:
    interrupted();
    silenceLiveVoices();
    break;
  case AudioNotification::interruptionEnded:
    restartIfNeeded();
    break;
  case AudioNotification::reset:
    interrupted();
    silenceLiveVoices();
    restartIfNeeded();
    updateRoute();
    refreshLoopInputRoute();
    break;
  }
}

void NativeAudioEngine::interrupted() {
  if (onInterruption_) onInterruption_();
}

void NativeAudioEngine::updateRoute() {
  std::string description = backend_.audio().route().description();
  if (description.empty()) description = noOutputRoute;
  // The description begins as noOutputRoute, so a first start without any route emits nothing.
  if (description == routeDescription_) return;
  routeDescription_ = std::move(description);
  changed_.emit();
}

TaskHandle NativeAudioEngine::prepareProgression(Instrument instrument, PreparationCompletion completion) {
  start();
  if (instrument == Instrument::ukulele) prepareUkulele();
  // Decided now, since prepareUkulele() loads synchronously; the answer is still posted, so that
  // the caller has the handle to cancel with before `completion` runs.
  const bool ukuleleMissing = instrument == Instrument::ukulele && !isUkuleleReady_;
  const double deadline = clock_.nowSeconds() + preparationDeadline;
  TaskHandle handle = TaskHandle::make();
  executors_.main.post(weakly(weak_from_this(), [=](NativeAudioEngine& engine) {
    if (handle.isCancelled()) return;
    if (ukuleleMissing) {
      completion(ukuleleNotLoaded);
      return;
    }
    engine.poll(instrument, deadline, handle, completion);
  }));
  return handle;
}

void NativeAudioEngine::poll(Instrument instrument, double deadline, TaskHandle handle,
                             PreparationCompletion completion) {
  if (handle.isCancelled()) return;
  // Looked at before the deadline, so a load that finishes just as time runs out still counts.
  if (preparationFinished_) {
    restartIfNeeded();
    if (!didConfigure_ || !backend_.audio().isRunning()) completion(outputUnavailable);
    // Without every piano note there is no transport, and a start would show playing in silence.
    else if (!transport_) completion(pianoNotLoaded);
    else completion(std::nullopt);
    return;
  }
  // Only the wait ends here: the loader goes on, and a later call can still succeed. At 0.02 s a
  // step, 15 s allow about 750 polls.
  if (clock_.nowSeconds() >= deadline) {
    completion(pianoNotLoaded);
    return;
  }
  executors_.main.postAfter(preparationPoll, weakly(weak_from_this(), [=](NativeAudioEngine& engine) {
                              engine.poll(instrument, deadline, handle, completion);
                            }));
}

void NativeAudioEngine::prepareUkulele() {
  start();
  if (isUkuleleReady_) return;
  SampleBank bank;
  try {
    bank = samples_.ukulele();
  } catch (const std::exception&) {
    // The flag stays false, so the next call tries again; prepareProgression() reports the failure
    // as ukuleleNotLoaded.
    return;
  }
  // Shared and const, because strums rendering on the preview queue hold the bank while main goes
  // on.
  ukuleleSamples_ = std::make_shared<const SampleBank>(std::move(bank));
  if (transport_) transport_->setUkuleleSamples(*ukuleleSamples_);
  setReady(isUkuleleReady_, true);
}

std::optional<std::uint64_t> NativeAudioEngine::playPianoSample(int midi, int velocity, std::uint64_t atHostTime) {
  if (!isReady_ || !nodes_) return std::nullopt;
  const auto buffer = pianoBank_.buffers.find(midi);
  if (buffer == pianoBank_.buffers.end()) return std::nullopt;
  // Counted up before use, so the first note is 1 and never matches the 0 of an unused voice. The
  // pool also takes the lowest number as the oldest note when it must steal a voice.
  ++voiceSequence_;
  const double loudness = std::clamp(velocity, 0, 127) / 127.0;
  // The curve lifts soft notes: velocity 127 gives 0.82, and 64 gives about 0.50 where a straight
  // line would give 0.41. Velocity 0 is silent but still takes a voice.
  const auto volume = static_cast<float>(std::pow(loudness, 0.72) * 0.82);
  nodes_->pianoVoices->start(voiceSequence_, static_cast<std::uint8_t>(midi), buffer->second, volume, atHostTime);
  return voiceSequence_;
}

void NativeAudioEngine::playNote(int midi, int velocity, double duration, int /*channel*/) {
  if (const auto sequence = playPianoSample(midi, velocity, 0)) releaseAfter(duration, {*sequence});
}

std::optional<std::uint64_t> NativeAudioEngine::startNote(int midi, int velocity) {
  return playPianoSample(midi, velocity, 0);
}

void NativeAudioEngine::stopNote(std::uint64_t voice) {
  if (nodes_) nodes_->pianoVoices->fadeOut(voice);
}

void NativeAudioEngine::playChord(const std::vector<int>& notes, double duration, int velocity) {
  if (!isReady_) return;
  // One start time for the whole chord, read once, so the time spent starting each note does not
  // spread them.
  const std::uint64_t at = clock_.nowHostTime() + hostTicks(chordLead);
  std::vector<std::uint64_t> started;
  for (int note : notes)
    if (const auto sequence = playPianoSample(std::clamp(note, 0, 255), velocity, at)) started.push_back(*sequence);
  // The time runs from this call, not from the chord's start: a duration of 0.5 s sounds for about
  // 0.485 s.
  releaseAfter(duration, std::move(started));
}

// A note stolen meanwhile carries another number, and stays.
void NativeAudioEngine::releaseAfter(double duration, std::vector<std::uint64_t> sequences) {
  if (sequences.empty()) return;
  executors_.main.postAfter(duration, weakly(weak_from_this(), [sequences](NativeAudioEngine& engine) {
                              // After a move to another graph the pool is new, but the numbers go
                              // on counting, so an old release finds nothing to cut there.
                              for (std::uint64_t sequence : sequences) engine.nodes_->pianoVoices->release(sequence);
                            }));
}

void NativeAudioEngine::playUkuleleNote(int midi, double velocity) {
  ProgressionPlaybackNotePlan plan;
  plan.midi = midi;
  plan.endOffset = ukulelePreviewSeconds;
  // 0.5 gives 63.5, rounded to 64, while the gain keeps the exact 0.5. The clamp keeps the value
  // within a byte.
  plan.velocity = static_cast<std::uint8_t>(std::clamp(std::lround(velocity * 127), 0L, 255L));
  plan.gain = velocity;
  playUkulele({plan});
}

// The strum is rendered on the preview queue from what is captured here, and played there.
void NativeAudioEngine::playUkulele(std::vector<ProgressionPlaybackNotePlan> plans) {
  if (!isUkuleleReady_ || plans.empty() || !nodes_) return;
  // Comes before a player is picked, since it may replace nodes_ and with them the preview
  // players.
  restartIfNeeded();
  PlayerNode* player = nodes_->ukulelePreviewPlayers[nextUkulelePreview_];
  // Going round the players lets earlier strums ring on; the seventh strum returns to the first
  // player and interrupts what it still plays.
  nextUkulelePreview_ = (nextUkulelePreview_ + 1) % EngineNodes::ukulelePreviewCount;
  executors_.ukulelePreviewQueue.post([plans = std::move(plans), bank = ukuleleSamples_, player] {
    const AudioFormat& format = player->format();
    ProgressionPCMRenderer renderer(format.sampleRate, format.channelCount, *bank);
    renderer.schedule(plans, 0);
    // The end of the last scheduled note sizes the buffer, so the strum is rendered whole in one
    // pass.
    const std::int64_t length = renderer.lastEnd();
    if (length <= 0) return;
    auto buffer = std::make_shared<PCMBuffer>(format, static_cast<std::size_t>(length));
    renderer.render(*buffer, static_cast<std::size_t>(length));
    player->scheduleBuffer(std::move(buffer), {.interrupts = true});
    player->play();
  });
}

void NativeAudioEngine::playClick(bool accent, double atSeconds) {
  if (!didConfigure_) return;
  nodes_->clickPlayer->scheduleBuffer(accent ? nodes_->clicks.accent : nodes_->clicks.click,
                                      {.atHostTime = HostClock::hostTime(atSeconds)});
  // stopClicks() stops the player, so each click sets it playing again.
  nodes_->clickPlayer->play();
}

void NativeAudioEngine::stopClicks() {
  if (didConfigure_) nodes_->clickPlayer->stop();
}

void NativeAudioEngine::prepareLoopAudio(const LoopAudioCapture::Folders& folders) {
  start();
  capture_->setFolders(folders);
  capture_->prepare(backend_.audio());
  restartIfNeeded();
}

void NativeAudioEngine::leaveLoopAudio() {
  capture_->leave();
  stems_->stop();
  restartIfNeeded();
}

void NativeAudioEngine::refreshLoopInputRoute() {
  const bool hadInput = capture_->hasUSBAudioInput();
  capture_->refreshRoute(backend_.audio());
  // Only losing an input stops the stems; a looper that never had one keeps playing them.
  if (hadInput && !capture_->hasUSBAudioInput()) stems_->stop();
}

void NativeAudioEngine::armCapture(const Uuid& loopID, const Uuid& layerID, CaptureStart start) {
  capture_->arm(loopID, layerID, start);
}

// A sound reaches our input the server's capture latency after it was made; while stems play, the player hears
// them (and plays along) the playback latency after we write them.
void NativeAudioEngine::beginCapture(std::uint64_t anchorHostTime) {
  const AudioGraph& graph = backend_.audio();
  const AudioLatency latency = graph.latency();
  double seconds = latency.captureFrames / graph.inputFormat().sampleRate;
  // Each side is divided by its own rate: 480 capture frames at 48 kHz are 0.01 s, and 960
  // playback frames at 48 kHz add 0.02 s, 0.03 s in all.
  if (stems_->playerCount() > 0) seconds += latency.playbackFrames / graph.outputFormat().sampleRate;
  capture_->begin(anchorHostTime, seconds);
}

void NativeAudioEngine::finishCapture(double logicalDuration, CaptureCompletion completion) {
  capture_->finish(logicalDuration, std::move(completion));
}

// Without a store there is no stem to find. The position is the loop's now: read the clock before anything else.
void NativeAudioEngine::startLoopPlayback(const SavedLoop& loop, double position) {
  const double now = clock_.nowSeconds();
  // The previous loop stops even when there is no store to play the new one from.
  stems_->stop();
  const std::optional<std::filesystem::path>& store = capture_->folders().store;
  if (!store) return;
  start();
  if (!nodes_) return;
  // `position` and `now` belong together: the time start() took above can be told from the clock.
  stems_->start(*nodes_->graph, *nodes_->loopMixer, loop, position, now, *store);
}

void NativeAudioEngine::stopInstrumentSound() {
  if (transport_) transport_->stop(false);
  silenceLiveVoices();
}

void NativeAudioEngine::silenceLiveVoices() {
  if (!nodes_) return;
  nodes_->pianoVoices->silence();
  for (PlayerNode* player : nodes_->ukulelePreviewPlayers) {
    player->stop();
    // Stopping drops the strum; playing again leaves the player ready for the next one.
    player->play();
  }
}

void NativeAudioEngine::setReady(bool& field, bool value) {
  if (field == value) return;
  // Stored before the signal, so listeners read the new value; setting the same value again emits
  // nothing.
  field = value;
  changed_.emit();
}

} // namespace zemtrio
