#include "platform/audio/AudioGraph.h"

#include "platform/audio/InputTapRecorder.h"
#include "platform/audio/PlayerRenderer.h"
#include "platform/audio/ScheduledBuffer.h"
#include "platform/audio/ScopedDenormalFlush.h"
#include "platform/runtime/Weakly.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace zemtrio {

std::shared_ptr<AudioGraph> AudioGraph::make(Executor& events, const AudioFormat& output, const AudioFormat& input) {
  return std::shared_ptr<AudioGraph>(new AudioGraph(events, output, input));
}

AudioGraph::AudioGraph(Executor& events, const AudioFormat& output, const AudioFormat& input)
    : events_(events), outputFormat_(output), inputFormat_(input) {}

// Nothing runs on the audio thread any more, so every queue can be emptied from here.
AudioGraph::~AudioGraph() {
  if (housekeeping_) housekeeping_->cancel();
  for (RetiredObject retired; retired_.pop(retired);) {
    delete retired.buffer;
    delete retired.player;
    delete retired.tap;
  }
  for (AudioGraphCommand command; commands_.pop(command);) deleteHandedOver(command);
  for (const AudioGraphCommand& command : waiting_) deleteHandedOver(command);
  for (std::size_t i = 0; i < rendererCount_; ++i) delete renderers_[i];
  delete renderingTap_;
}

MixerNode& AudioGraph::attachMixer(MixerNode& output) {
  std::lock_guard lock(mutex_);
  return *mixers_.emplace_back(std::make_unique<MixerNode>(&output));
}

PlayerNode& AudioGraph::attachPlayer(const AudioFormat& format, MixerNode& output) {
  if (!(format.sampleRate > 0) || format.channelCount == 0)
    throw std::invalid_argument("a player needs a sample rate and at least one channel");
  std::lock_guard lock(mutex_);
  if (players_.size() == maxPlayers) throw std::length_error("the audio graph holds at most 256 players");
  auto renderer = std::make_unique<PlayerRenderer>(format, output, outputFormat_.sampleRate);
  PlayerNode& player = *players_.emplace_back(std::make_unique<PlayerNode>(*this, *renderer, format));
  enqueue({.kind = AudioGraphCommand::Kind::attach, .player = renderer.release()});
  return player;
}

void AudioGraph::detach(PlayerNode& player) {
  std::lock_guard lock(mutex_);
  auto found = std::find_if(players_.begin(), players_.end(), [&](const auto& node) { return node.get() == &player; });
  if (found == players_.end()) return;
  PlayerRenderer* renderer = &player.renderer_;
  players_.erase(found);
  enqueue({.kind = AudioGraphCommand::Kind::detach, .player = renderer});
}

void AudioGraph::installInputTap(std::size_t bufferFrames, InputTap tap) {
  std::lock_guard lock(mutex_);
  if (tap_ != nullptr) enqueue({.kind = AudioGraphCommand::Kind::removeTap});
  tap_ = new InputTapRecorder(inputFormat_, bufferFrames);
  tapHandler_ = std::move(tap);
  enqueue({.kind = AudioGraphCommand::Kind::installTap, .tap = tap_});
}

void AudioGraph::removeInputTap() {
  std::lock_guard lock(mutex_);
  if (tap_ == nullptr) return;
  tap_ = nullptr;
  tapHandler_ = nullptr;
  enqueue({.kind = AudioGraphCommand::Kind::removeTap});
}

std::optional<AudioTime> AudioGraph::lastRenderTime() const noexcept {
  const AudioTime time = lastRender_.load();
  if (!time.sampleTimeValid) return std::nullopt;
  return time;
}

AudioRoute AudioGraph::route() const {
  std::lock_guard lock(mutex_);
  return route_;
}

void AudioGraph::setNotificationHandler(NotificationHandler handler) {
  std::lock_guard lock(mutex_);
  notificationHandler_ = std::move(handler);
}

// Audio thread. Denormals are flushed for the cycle, whichever backend's thread renders it.
void AudioGraph::render(const AudioCycle& cycle, std::span<float* const> outputs,
                        std::span<const float* const> inputs) noexcept {
  const ScopedDenormalFlush flush;
  // Changes are applied before any sound is made, so they hold for this whole cycle.
  for (AudioGraphCommand command; commands_.pop(command);) apply(command, cycle);
  // The outputs are cleared first, so a cycle without players is silent.
  for (float* output : outputs) std::fill_n(output, cycle.frames, 0.0F);
  for (std::size_t i = 0; i < rendererCount_; ++i) renderers_[i]->render(cycle, outputs, retired_);
  if (renderingTap_ != nullptr) renderingTap_->record(cycle, inputs);
  lastRender_.store({.hostTime = cycle.hostTime,
                     .hostTimeValid = true,
                     .sampleTime = cycle.sampleTime,
                     .sampleRate = outputFormat_.sampleRate,
                     .sampleTimeValid = true});
}

void AudioGraph::updateRoute(const AudioRoute& route) {
  bool loses = false;
  {
    std::lock_guard lock(mutex_);
    if (route == route_) return;
    loses = route_.losesWhatWePlayOn(route);
    route_ = route;
  }
  notify(loses ? AudioNotification::routeChange : AudioNotification::connectionsChanged);
}

// The handler in place now is the one called, so that nothing raised before it was set reaches it.
void AudioGraph::notify(AudioNotification notification) {
  NotificationHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler = notificationHandler_;
  }
  if (handler) events_.post([handler = std::move(handler), notification] { handler(notification); });
}

void AudioGraph::submit(const AudioGraphCommand& command) {
  std::lock_guard lock(mutex_);
  enqueue(command);
}

// Holds mutex_. Every scheduled buffer comes back once (played, dropped or stopped), as does each detached player
// and each removed tap; the housekeeping timer runs from the first of them on.
void AudioGraph::enqueue(const AudioGraphCommand& command) {
  using Kind = AudioGraphCommand::Kind;
  if (command.kind == Kind::schedule || command.kind == Kind::detach || command.kind == Kind::removeTap)
    ++returnsAwaited_;
  waiting_.push_back(command);
  sendWaitingCommands();
  if (housekeeping_ || !needsHousekeeping()) return;
  housekeeping_ = events_.postRepeating({.firstDelay = housekeepingInterval, .interval = housekeepingInterval},
                                        weakly(weak_from_this(), [](AudioGraph& alive) { alive.housekeep(); }));
}

// Holds mutex_.
bool AudioGraph::needsHousekeeping() const noexcept {
  return returnsAwaited_ > 0 || !waiting_.empty() || tap_ != nullptr;
}

// Holds mutex_. Keeps the order of the commands; one that hands over an object waits while the audio side
// holds as many as it could hand back, so that handing back never fails there.
void AudioGraph::sendWaitingCommands() {
  while (!waiting_.empty()) {
    const AudioGraphCommand& next = waiting_.front();
    const bool handsOver = next.handsOverObject();
    // Stopping here also holds back later commands that hand over nothing: a stop queued behind a
    // waiting buffer must not overtake it.
    if (handsOver && objectsInFlight_ == maxObjectsInFlight) return;
    // The command leaves waiting_ only after a successful push, so a full queue loses nothing and
    // the next call tries again.
    if (!commands_.push(next)) return;
    if (handsOver) ++objectsInFlight_;
    waiting_.pop_front();
  }
}

// On the events executor: what the audio thread handed back is finished here, waiting commands go on, and
// the tapped input is delivered; the timer stops once nothing more is to come. Callbacks run without the lock,
// so that they may use the graph (and start the timer again).
void AudioGraph::housekeep() {
  std::vector<std::function<void()>> completions;
  std::vector<std::pair<PCMBuffer, std::uint64_t>> tapped;
  InputTap tapHandler;
  {
    std::lock_guard lock(mutex_);
    for (RetiredObject retired; retired_.pop(retired);) {
      --objectsInFlight_;
      --returnsAwaited_;
      if (retired.buffer != nullptr && retired.buffer->completion)
        completions.push_back(std::move(retired.buffer->completion));
      delete retired.buffer;
      delete retired.player;
      delete retired.tap;
    }
    sendWaitingCommands();
    if (tap_ != nullptr) {
      tapped = tap_->takeFilled();
      if (!tapped.empty()) tapHandler = tapHandler_;
    }
    if (housekeeping_ && !needsHousekeeping()) {
      housekeeping_->cancel();
      housekeeping_.reset();
    }
  }
  for (const auto& completion : completions) completion();
  for (auto& [buffer, hostTime] : tapped) tapHandler(std::move(buffer), hostTime);
}

// Audio thread.
void AudioGraph::apply(const AudioGraphCommand& command, const AudioCycle& cycle) noexcept {
  using Kind = AudioGraphCommand::Kind;
  switch (command.kind) {
  case Kind::attach:
    renderers_[rendererCount_++] = command.player;
    break;
  case Kind::detach:
    removePlayer(command.player);
    break;
  case Kind::schedule:
    command.player->schedule(command.buffer, retired_);
    break;
  case Kind::play:
    command.player->play(command.hostTime, cycle);
    break;
  case Kind::pause:
    command.player->pause(cycle);
    break;
  case Kind::stop:
    command.player->stop(retired_);
    break;
  case Kind::installTap:
    renderingTap_ = command.tap;
    break;
  case Kind::removeTap:
    // With no tap installed this does nothing. The exchange clears the pointer as the recorder is
    // handed back, so render cannot touch it afterwards.
    if (renderingTap_ != nullptr) retired_.push({.tap = std::exchange(renderingTap_, nullptr)});
    break;
  }
}

// Audio thread.
void AudioGraph::removePlayer(PlayerRenderer* player) noexcept {
  // Only the first rendererCount_ entries are in use.
  const auto end = renderers_.begin() + rendererCount_;
  const auto found = std::find(renderers_.begin(), end, player);
  if (found == end) return;
  // Closes the gap and keeps the order: removing b from a, b, c leaves a, c, c with a count of 2,
  // and the last entry is no longer read.
  std::copy(found + 1, end, found);
  --rendererCount_;
  // The stop has to come before the player is handed back, since housekeep may delete it at any
  // moment after that.
  player->stop(retired_);
  retired_.push({.player = player});
}

// Only these three kinds own what they point to. The others name a player owned elsewhere, and
// deleting it here would free it twice.
void AudioGraph::deleteHandedOver(const AudioGraphCommand& command) {
  using Kind = AudioGraphCommand::Kind;
  if (command.kind == Kind::attach) delete command.player;
  if (command.kind == Kind::schedule) delete command.buffer;
  if (command.kind == Kind::installTap) delete command.tap;
}

} // namespace zemtrio
