#include "playback/ProgressionAudioTransport.h"

#include "platform/runtime/HostClock.h"
#include "platform/runtime/TimerSchedule.h"
#include "platform/runtime/Weakly.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <utility>

namespace zemtrio {

namespace {

constexpr double blockSeconds = 0.1;
constexpr double aheadSeconds = 0.5;
constexpr double startDelaySeconds = 0.05;
constexpr TimerSchedule refillTimer{.firstDelay = 0.025, .interval = 0.025, .leeway = 0.002};
constexpr int fadeSteps = 4;
constexpr double fadeStepSeconds = 0.005;


// On the queue. Nothing when the block does not fit in memory.
std::shared_ptr<PCMBuffer> makeBlock(const AudioFormat& format, std::size_t frames) {
  try {
    return std::make_shared<PCMBuffer>(format, frames);
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

} // namespace

std::shared_ptr<ProgressionAudioTransport> ProgressionAudioTransport::make(PlayerNode& player, const PianoBank& piano,
                                                                           Executor& queue, const Clock& clock) {
  return std::shared_ptr<ProgressionAudioTransport>(
      new ProgressionAudioTransport(player, SampleBank::piano(piano), queue, clock));
}

ProgressionAudioTransport::ProgressionAudioTransport(PlayerNode& player, SampleBank piano, Executor& queue,
                                                     const Clock& clock)
    : player_(player), format_(player.format()), queue_(queue), clock_(clock), piano_(std::move(piano)) {}

ProgressionAudioTransport::~ProgressionAudioTransport() { timer_.cancel(); }

void ProgressionAudioTransport::setUkuleleSamples(SampleBank ukulele) {
  queue_.post(
      [self = shared_from_this(), ukulele = std::move(ukulele)]() mutable { self->ukulele_ = std::move(ukulele); });
}

void ProgressionAudioTransport::start(ProgressionPlaybackSnapshot snapshot, PositionHandler position,
                                      FailureHandler failure, std::optional<long long> bars) {
  queue_.post([self = shared_from_this(), snapshot = std::move(snapshot), position = std::move(position),
               failure = std::move(failure), bars]() mutable {
    self->startOnQueue(std::move(snapshot), std::move(position), std::move(failure), bars);
  });
}

void ProgressionAudioTransport::update(ProgressionPlaybackSnapshot snapshot) {
  queue_.post([self = shared_from_this(), snapshot = std::move(snapshot)]() mutable {
    if (self->sequence_) self->sequence_->replaceSnapshot(std::move(snapshot));
  });
}

void ProgressionAudioTransport::stop(bool fade) {
  queue_.post([self = shared_from_this(), fade] { self->stopOnQueue(fade); });
}

// On the queue.
void ProgressionAudioTransport::startOnQueue(ProgressionPlaybackSnapshot snapshot, PositionHandler position,
                                             FailureHandler failure, std::optional<long long> bars) {
  ++generation_;
  endRun();
  player_.stop();
  player_.setVolume(1);
  // The player takes the stop in at its next cycle, so read-backs of cycles rendered until now may still show the
  // previous run: ticks ignore them.
  stoppedAt_ = clock_.nowHostTime();
  passedOver_ = player_.framesPassedOver();
  lastPosition_.reset();
  positionHandler_ = std::move(position);
  failureHandler_ = std::move(failure);
  const SampleBank& bank = snapshot.instrument == Instrument::ukulele ? ukulele_ : piano_;
  if (bank.samples.empty()) {
    fail(ukuleleNotLoaded);
    return;
  }
  renderer_.emplace(format_.sampleRate, format_.channelCount, bank);
  sequence_.emplace(std::move(snapshot));
  limit_ = {bars};
  if (!refill(0)) return;
  player_.play(clock_.nowHostTime() + HostClock::durationTicks(startDelaySeconds));
  timer_ = queue_.postRepeating(refillTimer, weakly(weak_from_this(), [generation = generation_](auto& transport) {
                                  transport.tick(generation);
                                }));
}

// On the queue.
void ProgressionAudioTransport::stopOnQueue(bool fade) {
  ++generation_;
  endRun();
  positionHandler_ = nullptr;
  failureHandler_ = nullptr;
  if (!fade || !player_.isPlaying()) {
    player_.stop();
    return;
  }
  for (int step = 1; step <= fadeSteps; ++step)
    queue_.postAfter(fadeStepSeconds * step,
                     weakly(weak_from_this(), [generation = generation_, step](auto& transport) {
                       transport.fadeStep(generation, step);
                     }));
}

// On the queue: a step of a fade that no start or stop has overtaken lowers the volume by a quarter; the last
// one stops the player.
void ProgressionAudioTransport::fadeStep(std::uint64_t generation, int step) {
  if (generation != generation_) return;
  player_.setVolume(static_cast<float>(fadeSteps - step) / fadeSteps);
  if (step == fadeSteps) player_.stop();
}

// On the queue: the timer of the run `generation`.
void ProgressionAudioTransport::tick(std::uint64_t generation) {
  if (generation != generation_) return;
  const std::optional<std::int64_t> played = playedFrame();
  if (!played || !renderer_) return;
  const std::int64_t passedOver = player_.framesPassedOver();
  const bool serverRanOn = passedOver != passedOver_;
  passedOver_ = passedOver;
  if (*played >= renderer_->frame()) {
    // Everything queued has played: we were late, or the server ran on without the player (it stalled and
    // caught up), which the music rides out from where the player is now.
    if (!serverRanOn) {
      fail(couldNotKeepUp);
      return;
    }
    if (!skipTo(*played)) return;
  }
  if (refill(*played)) report(*played);
}

// On the queue: the frames of one block.
std::size_t ProgressionAudioTransport::blockFrames() const {
  return static_cast<std::size_t>(std::max<long long>(std::llround(format_.sampleRate * blockSeconds), 1));
}

// On the queue: the music goes on from `played`, with what its voices would have sounded until then rendered and
// dropped, so that notes held across the stall still sound. False when a block could not be made (the run has
// then failed).
bool ProgressionAudioTransport::skipTo(std::int64_t played) {
  const std::size_t block = blockFrames();
  const std::shared_ptr<PCMBuffer> dropped = makeBlock(format_, block);
  if (!dropped) {
    fail(couldNotPrepare);
    return false;
  }
  while (renderer_->frame() < played) {
    const auto frames = std::min<std::size_t>(block, static_cast<std::size_t>(played - renderer_->frame()));
    limit_.prepare(*sequence_,
                   static_cast<double>(renderer_->frame() + static_cast<std::int64_t>(frames)) / format_.sampleRate,
                   *renderer_);
    renderer_->render(*dropped, frames);
  }
  return true;
}

// On the queue: the frame the player is playing, in the format's frames; nothing when the player cannot say.
std::optional<std::int64_t> ProgressionAudioTransport::playedFrame() const {
  const std::optional<AudioTime> rendered = player_.lastRenderTime();
  if (!rendered || !rendered->hostTimeValid || rendered->hostTime <= stoppedAt_) return std::nullopt;
  const std::optional<AudioTime> time = player_.playerTime(*rendered);
  if (!time || !time->sampleTimeValid || !(time->sampleRate > 0)) return std::nullopt;
  const double frames = static_cast<double>(time->sampleTime) * (format_.sampleRate / time->sampleRate);
  return std::max<std::int64_t>(std::llround(frames), 0);
}

// On the queue: renders and schedules blocks until half a second beyond `played` is queued. False when there is
// no run or a block could not be made (the run has then failed).
bool ProgressionAudioTransport::refill(std::int64_t played) {
  if (!renderer_ || !sequence_) return false;
  const double rate = format_.sampleRate;
  const std::size_t block = blockFrames();
  const std::int64_t target = played + static_cast<std::int64_t>(rate * aheadSeconds);
  while (renderer_->frame() < target) {
    limit_.prepare(*sequence_, static_cast<double>(renderer_->frame() + static_cast<std::int64_t>(block)) / rate,
                   *renderer_);
    std::shared_ptr<PCMBuffer> buffer = makeBlock(format_, block);
    if (!buffer) {
      fail(couldNotPrepare);
      return false;
    }
    renderer_->render(*buffer, block);
    player_.scheduleBuffer(std::move(buffer));
  }
  return true;
}

// On the queue: tells the position handler about the moment at `played` when it differs from the last one.
void ProgressionAudioTransport::report(std::int64_t played) {
  ProgressionPosition position{sequence_->barIndex(static_cast<double>(played) / format_.sampleRate),
                               renderer_->sounding(played), renderer_->soundingMelody(played)};
  if (position == lastPosition_) return;
  lastPosition_ = position;
  if (positionHandler_) positionHandler_(position);
}

// On the queue: ends the run by itself and tells the failure handler why; the transport is then idle.
void ProgressionAudioTransport::fail(const std::string& message) {
  endRun();
  player_.stop();
  const FailureHandler failure = std::move(failureHandler_);
  positionHandler_ = nullptr;
  failureHandler_ = nullptr;
  if (failure) failure(message);
}

// On the queue.
void ProgressionAudioTransport::endRun() {
  timer_.cancel();
  timer_ = {};
  renderer_.reset();
  sequence_.reset();
}

} // namespace zemtrio
