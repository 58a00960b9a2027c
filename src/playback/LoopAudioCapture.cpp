/*
 * Records tapped input into raw files and has each finished one turned into a stem. Buffers hop to
 * main, where consume() feeds the running capture and those waiting for their last buffers, and
 * fills the pre-roll when none runs. A capture moves from armed_ to active_ to finishing_, then
 * its layer stays in layersFinalizing_ until the result is back on main. No field is guarded by a
 * mutex, so calls belong on main, and begin() does nothing unless arm() came first.
 */
#include "playback/LoopAudioCapture.h"

#include "playback/CaptureFinalizer.h"

#include "platform/audiofile/AudioFileType.h"
#include "platform/runtime/HostClock.h"
#include "platform/runtime/Weakly.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>
#include <utility>

namespace zemtrio {

namespace {

namespace fs = std::filesystem;

void removeQuietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// The largest magnitude over the channels, so -0.8 counts as 0.8; samples beyond full scale report
// 1, an empty buffer 0.
float peak(const PCMBuffer& buffer) {
  float loudest = 0;
  for (std::size_t c = 0; c < buffer.format().channelCount; ++c)
    for (const float sample : buffer.channel(c)) loudest = std::max(loudest, std::fabs(sample));
  return std::min(loudest, 1.0F);
}

// Only the keyboard's own sound is recorded: a microphone or another program joined to our inputs is not.
std::optional<std::string> keyboardAudio(const AudioGraph& graph) {
  std::string source = graph.route().keyboardAudio;
  if (source.empty()) return std::nullopt;
  return source;
}

} // namespace

std::shared_ptr<LoopAudioCapture> LoopAudioCapture::make(Executor& main, Executor& finalizing, const Clock& clock) {
  return std::shared_ptr<LoopAudioCapture>(new LoopAudioCapture(main, finalizing, clock));
}

LoopAudioCapture::LoopAudioCapture(Executor& main, Executor& finalizing, const Clock& clock)
    : main_(main), finalizing_(finalizing), clock_(clock) {}

// Emits only on a real change, so callers may publish the same value for every buffer or route
// change without waking listeners.
template <typename Value> void LoopAudioCapture::publish(Value& field, Value value) {
  if (field == value) return;
  field = std::move(value);
  changed_.emit();
}

void LoopAudioCapture::confirmLoopback() { publish(needsLoopbackConfirmation_, false); }

// Covers both stages after finish(): stems being made, and captures still waiting for their last
// buffers.
std::vector<Uuid> LoopAudioCapture::layersBeingFinalised() const {
  std::vector<Uuid> layers = layersFinalizing_;
  for (const auto& capture : finishing_) layers.push_back(capture->ids.layerID);
  return layers;
}

void LoopAudioCapture::setLatencyFineAdjustmentMilliseconds(double milliseconds) {
  // Checked before the clamp, which would let NaN through; an infinite value also becomes 0, not
  // the limit.
  if (!std::isfinite(milliseconds)) milliseconds = 0;
  fineAdjustmentMilliseconds_ = std::clamp(milliseconds, -largestFineAdjustment, largestFineAdjustment);
}

// Input

void LoopAudioCapture::prepare(AudioGraph& graph) {
  prepared_ = true;
  const std::optional<std::string> input = keyboardAudio(graph);
  if (!input) {
    dropInput();
    return;
  }
  useInput(graph, *input);
}

void LoopAudioCapture::leave() {
  // Goes before dropInput(), whose "unavailable" must stand as the last state published; cancel()
  // settles the state as well.
  cancel();
  dropInput();
  prepared_ = false;
}

void LoopAudioCapture::refreshRoute(AudioGraph& graph) {
  if (!prepared_) return;
  const std::optional<std::string> input = keyboardAudio(graph);
  if (!input) {
    if (hasUSBAudioInput_) cancel();
    dropInput();
    return;
  }
  useInput(graph, *input);
}

// An input already tapped on this graph stays tapped; a new one (or one on a graph the backend moved to) asks
// for the loop-back confirmation again.
void LoopAudioCapture::useInput(AudioGraph& graph, const std::string& sourceName) {
  if (tapIsOn(graph)) {
    publish(audioInputDescription_, describe(sourceName, graph));
    publish(hasUSBAudioInput_, true);
    return;
  }
  try {
    installTap(graph);
  } catch (const std::exception&) {
    cancel();
    removeTap();
    publish(hasUSBAudioInput_, false);
    publish(audioInputDescription_, std::string(inputUnavailable));
    // Published after cancel(), which settles the state and would otherwise replace the failure.
    publish(captureState_, AudioCaptureState::failed);
    return;
  }
  publish(audioInputDescription_, describe(sourceName, graph));
  publish(needsLoopbackConfirmation_, true);
  publish(hasUSBAudioInput_, true);
  // Needs hasUSBAudioInput_ already set, since settle() chooses between ready and unavailable by
  // it.
  settle();
}

void LoopAudioCapture::dropInput() {
  removeTap();
  publish(hasUSBAudioInput_, false);
  publish(needsLoopbackConfirmation_, false);
  publish(audioInputDescription_, std::string(midiOnly));
  publish(captureState_, AudioCaptureState::unavailable);
}

// Two channels read as "stereo"; six give "<name> · 6 channel".
std::string LoopAudioCapture::describe(const std::string& sourceName, const AudioGraph& graph) const {
  const std::size_t channels = graph.inputFormat().channelCount;
  const std::string layout = channels == 2 ? "stereo" : std::to_string(channels) + " channel";
  std::string text = sourceName.empty() ? unnamedInput : sourceName;
  text += " · ";
  text += layout;
  return text;
}

// Throws noInputFormat. The tap's buffers come on the graph's executor and are handed to main at once.
void LoopAudioCapture::installTap(AudioGraph& graph) {
  removeTap();
  const AudioFormat& format = graph.inputFormat();
  // Written as a negation so that a NaN rate is refused too.
  if (!(format.sampleRate > 0) || format.channelCount == 0) throw noInputFormat;
  // The callback touches no field: it takes a weak pointer and the main executor, which must
  // outlive the tap, and moves the buffer into the posted task.
  graph.installInputTap(tapBufferFrames, [weak = weak_from_this(), &main = main_](PCMBuffer buffer,
                                                                                 std::uint64_t hostTime) {
    main.post(weakly(weak, [buffer = std::move(buffer), hostTime](LoopAudioCapture& capture) {
      capture.consume(buffer, hostTime);
    }));
  });
  // Set only once the tap is in, so a throw above leaves no graph recorded as tapped.
  tapGraph_ = graph.weak_from_this();
}

// The pre-roll goes with the tap: audio from the next one would not continue it and may have
// another format.
void LoopAudioCapture::removeTap() {
  if (const auto graph = tapGraph_.lock()) graph->removeInputTap();
  tapGraph_.reset();
  preRoll_.clear();
  preRollFrames_ = 0;
  publish(inputLevel_, 0.0F);
}

bool LoopAudioCapture::tapIsOn(const AudioGraph& graph) const { return tapGraph_.lock().get() == &graph; }

// Buffers

void LoopAudioCapture::consume(const PCMBuffer& buffer, std::uint64_t hostTime) {
  // Buffers already posted to main can arrive after removeTap(); with no tapped graph they are
  // dropped.
  if (tapGraph_.expired()) return;
  if (buffer.frameLength() > 0) publish(inputLevel_, peak(buffer));
  if (active_ && !writeTo(*active_, buffer)) {
    cancel();
    publish(captureState_, AudioCaptureState::failed);
  }
  // Finishing captures get the same buffer as the running one, so the end of one take and the
  // start of the next may share audio. Erasing a failed one is how finishAfterWait() learns of it.
  for (auto it = finishing_.begin(); it != finishing_.end();) {
    if (writeTo(**it, buffer)) {
      ++it;
      continue;
    }
    discard(**it);
    it = finishing_.erase(it);
  }
  if (!active_) keepInPreRoll(buffer, hostSeconds(hostTime));
}

// The last half second, and at most one buffer more.
void LoopAudioCapture::keepInPreRoll(const PCMBuffer& buffer, double seconds) {
  preRoll_.push_back({buffer, seconds});
  preRollFrames_ += static_cast<std::int64_t>(buffer.frameLength());
  // At 44,100 Hz the limit is 22,050 frames: a 22nd buffer of 1024 makes 22,528, so the oldest
  // goes and 21,504 remain. The newest buffer stays even if it alone exceeds the limit.
  const auto limit = static_cast<std::int64_t>(preRollSeconds * buffer.format().sampleRate);
  while (preRollFrames_ > limit && preRoll_.size() >= 2) {
    preRollFrames_ -= static_cast<std::int64_t>(preRoll_.front().buffer.frameLength());
    preRoll_.pop_front();
  }
}

bool LoopAudioCapture::writeTo(ActiveCapture& capture, const PCMBuffer& buffer) {
  if (!capture.writer) return true;
  try {
    capture.writer->write(buffer);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void LoopAudioCapture::discard(ActiveCapture& capture) {
  // The writer goes first, so that it has let go of the file before the file is deleted.
  capture.writer.reset();
  removeQuietly(capture.rawFile);
}

// Captures

bool LoopAudioCapture::canCapture() const noexcept {
  return hasUSBAudioInput_ && !tapGraph_.expired() && folders_.store.has_value();
}

// Arming again replaces the earlier arming; when no capture is possible the call changes nothing.
void LoopAudioCapture::arm(const Uuid& loopID, const Uuid& layerID, CaptureStart start) {
  if (!canCapture()) return;
  armed_ = ArmedCapture{loopID, layerID, start};
}

// The raw file opens with the pre-roll; the pre-roll starts afresh after this capture, so that what the next one
// holds is continuous.
void LoopAudioCapture::begin(std::uint64_t anchorHostTime, double latencySeconds) {
  if (!armed_ || !canCapture()) return;
  const auto graph = tapGraph_.lock();
  auto capture = std::make_shared<ActiveCapture>();
  // Taking the arming out makes it serve one begin() only, even if opening the file then fails.
  capture->ids = *std::exchange(armed_, std::nullopt);
  capture->anchorHostSeconds = hostSeconds(anchorHostTime);
  // With pre-roll from 9.6 s and an anchor at 10.0 s, loop time zero lies 0.4 s into the file,
  // before latency. Without pre-roll the file is taken to start at the anchor.
  capture->fileStartHostSeconds = preRoll_.empty() ? capture->anchorHostSeconds : preRoll_.front().hostSeconds;
  capture->latencySeconds = latencySeconds;
  // Taken before the raw file exists, so that another program clearing the folder cannot delete
  // it.
  if (!folderLock_) folderLock_ = CaptureFolderLock::shared(folders_.temporary);
  capture->rawFile = folders_.temporary / (rawFilePrefix + Uuid::random().text() + ".caf");
  capture->storeRoot = *folders_.store;
  // The pre-roll is written first, so its format decides the file's.
  const AudioFormat format = preRoll_.empty() ? graph->inputFormat() : preRoll_.front().buffer.format();
  try {
    capture->writer.emplace(capture->rawFile, AudioFileType::caf, format);
    for (const CapturedAudioBuffer& kept : preRoll_) capture->writer->write(kept.buffer);
  } catch (const std::exception&) {
    discard(*capture);
    publish(captureState_, AudioCaptureState::failed);
    return;
  }
  // A capture still running is replaced only once the new file has opened and taken the pre-roll.
  if (active_) discard(*active_);
  active_ = std::move(capture);
  preRoll_.clear();
  preRollFrames_ = 0;
  publish(captureState_, AudioCaptureState::recording);
}

// A capture already finished is the user's take: it is made into a stem all the same.
void LoopAudioCapture::cancel() {
  armed_.reset();
  if (active_) discard(*std::exchange(active_, nullptr));
  settle();
}

void LoopAudioCapture::finish(double logicalDuration, LoopAudioManaging::CaptureCompletion completion) {
  if (!active_) {
    // Posted rather than called from here; the empty outcome carries neither stem nor error.
    main_.post([completion = std::move(completion)] { completion({}); });
    return;
  }
  auto capture = std::exchange(active_, nullptr);
  // Here consume() keeps writing to it, while active_ is free for the next capture.
  finishing_.push_back(capture);
  publish(captureState_, AudioCaptureState::processing);
  main_.postAfter(lastBuffersWait, weakly(weak_from_this(), [capture, logicalDuration, completion = std::move(
                                                                                          completion)](
                                                                LoopAudioCapture& self) {
                    self.finishAfterWait(capture, logicalDuration, completion);
                  }));
}

// A capture whose writing failed meanwhile gives nothing. The stem is made off the main thread from values copied
// here.
void LoopAudioCapture::finishAfterWait(const std::shared_ptr<ActiveCapture>& capture, double logicalDuration,
                                       LoopAudioManaging::CaptureCompletion completion) {
  const auto found = std::find(finishing_.begin(), finishing_.end(), capture);
  // Missing means consume() discarded it after a failed write, file included.
  if (found == finishing_.end()) {
    completion({});
    return;
  }
  finishing_.erase(found);
  std::optional<std::string> closeError;
  try {
    // Closed explicitly so that a failure to complete the file is caught and reported.
    capture->writer->close();
  } catch (const std::exception& error) {
    closeError = error.what();
  }
  capture->writer.reset();
  if (closeError) {
    removeQuietly(capture->rawFile);
    finalized(capture->ids.layerID, {std::nullopt, closeError});
    completion({std::nullopt, closeError});
    return;
  }
  // Listed before the work is posted, so that settle() keeps saying processing and the layer stays
  // among those being finalised.
  layersFinalizing_.push_back(capture->ids.layerID);
  finalizing_.post([weak = weak_from_this(), &main = main_, finished = capture->finished(), logicalDuration,
                    adjustment = fineAdjustmentMilliseconds_, root = capture->storeRoot,
                    completion = std::move(completion)] {
    LoopAudioManaging::CaptureOutcome outcome;
    try {
      outcome.stem = CaptureFinalizer::finalize(finished, logicalDuration, adjustment, root);
    } catch (const std::exception& error) {
      outcome.error = error.what();
      // finalize() deletes the raw file only on success, so a failure removes it here.
      removeQuietly(finished.rawFile);
    }
    main.post([weak, layerID = finished.layerID, outcome, completion] {
      // Runs before the completion, which thus finds the state updated; the completion is called
      // even if this object is gone.
      if (const auto self = weak.lock()) self->finalized(layerID, outcome);
      completion(outcome);
    });
  });
}

void LoopAudioCapture::finalized(const Uuid& layerID, const LoopAudioManaging::CaptureOutcome& outcome) {
  if (const auto found = std::find(layersFinalizing_.begin(), layersFinalizing_.end(), layerID);
      found != layersFinalizing_.end())
    layersFinalizing_.erase(found);
  // A failed stem does not hide a capture that is running: the state then stays recording.
  if (outcome.error && !active_)
    publish(captureState_, AudioCaptureState::failed);
  else
    settle();
}

// The state once a capture has moved on: recording while one runs, processing while one is being made,
// otherwise whether the input is there.
void LoopAudioCapture::settle() {
  if (active_)
    publish(captureState_, AudioCaptureState::recording);
  else if (!finishing_.empty() || !layersFinalizing_.empty())
    publish(captureState_, AudioCaptureState::processing);
  else
    publish(captureState_, hasUSBAudioInput_ ? AudioCaptureState::ready : AudioCaptureState::unavailable);
}

void LoopAudioCapture::discardIncompleteCaptures(const fs::path& temporary) {
  // Held until the function returns, so no capture can take the shared lock during the deletion.
  // flock ties a lock to each opening of the file, so a shared lock held within this same program
  // also refuses it.
  const std::optional<CaptureFolderLock> alone = CaptureFolderLock::alone(temporary);
  if (!alone) return;
  std::error_code error;
  // The error-code overloads end the loop instead of throwing when the folder cannot be listed.
  for (fs::directory_iterator entry(temporary, error), end; !error && entry != end; entry.increment(error))
    if (entry->path().filename().string().starts_with(rawFilePrefix)) removeQuietly(entry->path());
}

double LoopAudioCapture::hostSeconds(std::uint64_t hostTime) const {
  return hostTime == 0 ? clock_.nowSeconds() : HostClock::seconds(hostTime);
}

} // namespace zemtrio
