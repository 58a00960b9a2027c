/*
 * Turns scheduling and transport calls into commands that name this player's renderer and go
 * through the graph, so that the queue and timeline are changed on the audio thread. Volume and
 * the read-backs need no command and go straight to the renderer or the graph.
 */
#include "platform/audio/PlayerNode.h"

#include "platform/audio/AudioGraph.h"
#include "platform/audio/PlayerRenderer.h"
#include "platform/audio/ScheduledBuffer.h"

#include <stdexcept>

namespace zemtrio {

PlayerNode::PlayerNode(AudioGraph& graph, PlayerRenderer& renderer, const AudioFormat& format)
    : graph_(graph), renderer_(renderer), format_(format) {}

void PlayerNode::scheduleBuffer(std::shared_ptr<const PCMBuffer> buffer, const BufferSchedule& schedule,
                                Completion completion) {
  if (!buffer || buffer->format() != format_) throw std::invalid_argument("the buffer is not in the player's format");
  auto scheduled = std::make_unique<ScheduledBuffer>();
  scheduled->buffer = std::move(buffer);
  scheduled->hostTime = schedule.atHostTime;
  scheduled->interrupts = schedule.interrupts;
  scheduled->completion = std::move(completion);
  // The command carries a bare pointer, so ownership leaves here; the renderer links the buffer
  // into its queue and later retires or deletes it.
  graph_.submit({.kind = AudioGraphCommand::Kind::schedule, .player = &renderer_, .buffer = scheduled.release()});
}

void PlayerNode::play(std::uint64_t atHostTime) {
  // Records the request, not the sound: isPlaying() is true even while a start at a host time is
  // still ahead or nothing is queued.
  playing_ = true;
  graph_.submit({.kind = AudioGraphCommand::Kind::play, .player = &renderer_, .hostTime = atHostTime});
}

void PlayerNode::pause() {
  playing_ = false;
  graph_.submit({.kind = AudioGraphCommand::Kind::pause, .player = &renderer_});
}

void PlayerNode::stop() {
  playing_ = false;
  graph_.submit({.kind = AudioGraphCommand::Kind::stop, .player = &renderer_});
}

void PlayerNode::setVolume(float volume) noexcept { renderer_.setVolume(volume); }

float PlayerNode::volume() const noexcept { return renderer_.volume(); }

std::optional<AudioTime> PlayerNode::lastRenderTime() const noexcept { return graph_.lastRenderTime(); }

std::optional<AudioTime> PlayerNode::playerTime(const AudioTime& nodeTime) const noexcept {
  return renderer_.playerTime(nodeTime);
}

std::int64_t PlayerNode::framesPassedOver() const noexcept { return renderer_.framesPassedOver(); }

} // namespace zemtrio
