#include "platform/pipewire/PipeWireMIDIOutput.h"

#include "platform/runtime/HostClock.h"

#include <spa/control/control.h>
#include <spa/pod/builder.h>

namespace zemtrio {

namespace {

// A link the server has not made live by then leads to a port that went away.
constexpr double linkTimeout = 2;
// Messages wait this many cycles more once the link is active, so that the first reaches the other end.
constexpr std::uint64_t settlingCycles = 2;

} // namespace

void PipeWireMIDIOutput::assign(MIDIEndpointRef destination, std::uint32_t destinationPort) {
  std::lock_guard lock(mutex_);
  redirect(destination);
  state_ = State::toLink;
  destinationPort_ = destinationPort;
}

// The loop thread. A link made for an earlier destination goes first; the new one is asked for, then watched
// until the server says it is active, then given two cycles.
bool PipeWireMIDIOutput::step(pw_core* core, std::uint32_t ownPort, std::uint64_t cycles, std::uint64_t nowHostTime) {
  std::lock_guard lock(mutex_);
  switch (state_) {
  case State::unused:
  case State::live:
    return false;
  case State::toLink:
    if (link_ && (link_->failed() || link_->inputPort() != destinationPort_)) link_.reset();
    if (!link_) link_ = std::make_unique<PipeWireLink>(core, ownPort, destinationPort_);
    state_ = State::linking;
    deadline_ = nowHostTime + HostClock::durationTicks(linkTimeout);
    return true;
  case State::linking:
    if (link_->failed() || nowHostTime > deadline_) {
      stop();
      return false;
    }
    if (link_->isActive()) {
      state_ = State::settling;
      settlingFrom_ = cycles;
    }
    return true;
  case State::settling:
    if (cycles < settlingFrom_ + settlingCycles) return true;
    state_ = State::live;
    goLive();
    return false;
  }
  return false;
}

void PipeWireMIDIOutput::follow(const PipeWireGraphSnapshot& graph) {
  std::lock_guard lock(mutex_);
  if (state_ == State::unused || graph.port(destinationPort_) != nullptr) return;
  link_.reset();
  stop();
}

// Audio thread. Every cycle gives the port a sequence, empty or not, so that nothing stale is read downstream. In a
// cycle without a buffer (the other end has not given one back yet) what is due waits for the next cycle, late
// rather than lost: a note-off lost would leave a note sounding.
void PipeWireMIDIOutput::process(const AudioCycle& cycle) noexcept {
  pw_buffer* buffer = pw_filter_dequeue_buffer(port_);
  spa_data* data = buffer != nullptr ? &buffer->buffer->datas[0] : nullptr;
  if (data == nullptr || data->data == nullptr) {
    if (!isLive()) writeDue(cycle, [](std::size_t, const MIDIShortMessage&) noexcept {});
    if (buffer != nullptr) pw_filter_queue_buffer(port_, buffer);
    return;
  }
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, data->data, data->maxsize);
  spa_pod_frame frame{};
  spa_pod_builder_push_sequence(&builder, &frame, 0);
  writeDue(cycle, [&builder](std::size_t offset, const MIDIShortMessage& message) noexcept {
    spa_pod_builder_control(&builder, static_cast<std::uint32_t>(offset), SPA_CONTROL_Midi);
    spa_pod_builder_bytes(&builder, message.bytes.data(), message.length);
  });
  spa_pod_builder_pop(&builder, &frame);
  data->chunk->offset = 0;
  data->chunk->size = builder.state.offset;
  data->chunk->stride = 1;
  data->chunk->flags = 0;
  pw_filter_queue_buffer(port_, buffer);
}

// Holds mutex_.
void PipeWireMIDIOutput::stop() {
  state_ = State::unused;
  destinationPort_ = 0;
  giveUp();
}

} // namespace zemtrio
