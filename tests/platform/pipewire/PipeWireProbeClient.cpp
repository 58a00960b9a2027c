/*
 * Runs a PipeWire node with audio and MIDI ports for a test to drive, and notes the frame and host
 * time at which things happened. The test thread arms a request or appends to a list; process(),
 * on the real-time thread, carries it out in the cycle its time falls in and leaves a Mark to read
 * back. The lists are handed over by counts, not locks: entries are written first, then the count
 * that covers them. Cycle converts between host times and frame offsets for both directions.
 * Construction ends once the node has run and its ports are in the graph, or throws.
 */
#include "PipeWireProbeClient.h"

#include "platform/pipewire/PipeWireCalls.h"

#include <spa/pod/builder.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>

namespace zemtrio {

namespace {

constexpr const char* audioFormat = "32 bit float mono audio";
constexpr const char* midiFormat = "8 bit raw midi";
constexpr double startSeconds = 5;

std::unique_ptr<PipeWireLoop> connected() {
  std::unique_ptr<PipeWireLoop> connection = PipeWireLoop::connect();
  if (!connection) throw std::runtime_error("no PipeWire server answers");
  return connection;
}

// The test thread: writes past the size the audio thread reads up to (as far as there is room), then publishes.
template <typename Value, std::size_t capacity>
void append(std::array<Value, capacity>& to, std::atomic<std::size_t>& size, const std::vector<Value>& values) {
  // Relaxed is enough here, since the audio thread reads this size but does not write it. Values
  // beyond the capacity are dropped without notice: with 2 places left, the third of three values
  // is lost.
  const std::size_t from = size.load(std::memory_order_relaxed);
  const std::size_t count = std::min(values.size(), capacity - from);
  std::copy_n(values.begin(), count, to.begin() + static_cast<std::ptrdiff_t>(from));
  // The release pairs with the acquire in soundAttacksDue() and send(): whoever sees the new size
  // also sees the values below it.
  size.store(from + count, std::memory_order_release);
}

// The test thread: what the audio thread wrote, up to the count it published.
template <typename Value, std::size_t capacity>
std::vector<Value> published(const std::array<Value, capacity>& from, const std::atomic<std::size_t>& count) {
  return {from.begin(), from.begin() + static_cast<std::ptrdiff_t>(count.load(std::memory_order_acquire))};
}

} // namespace

PipeWireProbeClient::PipeWireProbeClient(PipeWireProbeIdentity identity)
    : identity_(std::move(identity)), connection_(connected()),
      graph_(std::make_unique<PipeWireTestGraph>(*connection_)) {
  // The destructor does not run when a constructor throws, so a filter that was already made has
  // to be destroyed here.
  try {
    start();
  } catch (const std::runtime_error&) {
    stop();
    throw;
  }
  // A running node is not yet proof that the server shows its ports to others, and tests link by
  // port name. One output port stands for the rest: the MIDI one if the probe has MIDI, otherwise
  // the audio one.
  const std::vector<std::string> own = graph_->portsOf(name());
  if (std::find(own.begin(), own.end(), identity_.midi ? midiOutPort() : audioOutPort()) == own.end()) {
    stop();
    throw std::runtime_error("the ports of the probe " + name() + " are not in the graph");
  }
}

PipeWireProbeClient::~PipeWireProbeClient() { stop(); }

// Links made before the node's first cycles now and then lose what is sent in the first cycle they carry: it is
// ready once it has run two.
void PipeWireProbeClient::start() {
  // Static because PipeWire keeps the pointer to this table for as long as the listener is
  // attached, which is longer than this call.
  static const pw_filter_events events{.version = PW_VERSION_FILTER_EVENTS,
                                       .destroy = nullptr,
                                       .state_changed = stateChanged,
                                       .io_changed = nullptr,
                                       .param_changed = nullptr,
                                       .add_buffer = nullptr,
                                       .remove_buffer = nullptr,
                                       .process = process,
                                       .drained = nullptr,
                                       .command = nullptr};
  const auto locked = connection_->lock();
  // Always processing makes the graph run the node even with nothing linked to it; without that
  // the wait below for two cycles could time out. The properties pass to the filter, which frees
  // them.
  pw_properties* props = pw_properties_new(PW_KEY_NODE_NAME, identity_.nodeName.c_str(), PW_KEY_NODE_DESCRIPTION,
                                           identity_.description.c_str(), PW_KEY_NODE_ALWAYS_PROCESS, "true", nullptr);
  if (identity_.mediaClass.empty()) {
    pw_properties_set(props, PW_KEY_MEDIA_TYPE, "Audio");
    pw_properties_set(props, PW_KEY_MEDIA_CATEGORY, "Duplex");
    pw_properties_set(props, PW_KEY_MEDIA_ROLE, "DSP");
  } else {
    pw_properties_set(props, PW_KEY_MEDIA_CLASS, identity_.mediaClass.c_str());
    pw_properties_set(props, PW_KEY_DEVICE_API, "alsa");
    // A sound card's node carries its card itself; the MIDI bridge, one node for every card, on its ports.
    if (identity_.card && !identity_.physical) pw_properties_setf(props, "api.alsa.card", "%d", *identity_.card);
  }
  filter_ = pw_filter_new(connection_->core(), identity_.nodeName.c_str(), props);
  if (filter_ == nullptr) throw std::runtime_error("could not make the probe's filter");
  // Attached before connecting, so that no state change on the way to streaming is missed.
  pw_filter_add_listener(filter_, &filterListener_, &events, this);
  if (identity_.audio) {
    audioIn_ = addPort(PW_DIRECTION_INPUT, audioFormat, "audio_in", false);
    if (identity_.secondInput) secondAudioIn_ = addPort(PW_DIRECTION_INPUT, audioFormat, "audio_in_2", false);
    audioOut_ = addPort(PW_DIRECTION_OUTPUT, audioFormat, "audio_out", false);
  }
  if (identity_.midi) {
    midiIn_ = addPort(PW_DIRECTION_INPUT, midiFormat, identity_.midiInName, identity_.physical);
    midiOut_ = addPort(PW_DIRECTION_OUTPUT, midiFormat, identity_.midiOutName, identity_.physical);
  }
  // The flag has process() called on the real-time data thread instead of the loop thread.
  // Streaming alone is not enough: cycles_ must also have reached 2.
  const bool running =
      pw_filter_connect(filter_, PW_FILTER_FLAG_RT_PROCESS, nullptr, 0) == 0 &&
      connection_->waitFor([this] { return state_ == PW_FILTER_STATE_STREAMING && cycles_ >= 2; }, startSeconds);
  if (!running) throw std::runtime_error("the probe " + identity_.nodeName + " did not start");
}

void PipeWireProbeClient::stop() noexcept {
  // Nothing to do if no filter was made or it is already gone, so the destructor may follow an
  // earlier stop().
  if (filter_ == nullptr) return;
  const auto locked = connection_->lock();
  // The listener goes first, so that destroying the filter cannot call back into this probe.
  spa_hook_remove(&filterListener_);
  pw_filter_destroy(filter_);
  filter_ = nullptr;
}

std::uint32_t PipeWireProbeClient::nodeId() const {
  const auto locked = connection_->lock();
  return pw_filter_get_node_id(filter_);
}

// Under the loop's lock. A device's ports carry what PipeWire's ALSA bridge gives its own.
void* PipeWireProbeClient::addPort(pw_direction direction, const char* format, const std::string& portName,
                                   bool device) {
  pw_properties* props = pw_properties_new(PW_KEY_FORMAT_DSP, format, PW_KEY_PORT_NAME, portName.c_str(), nullptr);
  if (device) {
    pw_properties_set(props, PW_KEY_PORT_PHYSICAL, "true");
    pw_properties_set(props, PW_KEY_PORT_TERMINAL, "true");
    pw_properties_set(props, PW_KEY_PORT_ALIAS, identity_.alias.c_str());
    if (identity_.card) pw_properties_setf(props, "api.alsa.card", "%d", *identity_.card);
  }
  // Mapped buffers let receive() and send() reach the MIDI data through a plain pointer. The
  // returned pointer is the handle by which process() asks for the port's buffers.
  void* port = pw_filter_add_port(filter_, direction, PW_FILTER_PORT_FLAG_MAP_BUFFERS, 0, props, nullptr, 0);
  if (port == nullptr) throw std::runtime_error("could not add the probe's port " + portName);
  return port;
}

void PipeWireProbeClient::listen() { heard_.arm(); }

void PipeWireProbeClient::click(std::uint64_t hostTime) { clicked_.arm(hostTime); }

void PipeWireProbeClient::listenMIDI() { receivedMIDI_.arm(); }

void PipeWireProbeClient::sendMIDI(std::array<std::uint8_t, 3> message, std::uint64_t hostTime) {
  // Disarmed while the bytes are replaced, since send() takes up the message in a cycle that finds
  // it armed. A message still waiting is thereby given up for the new one. A host time of 0 counts
  // as already due and goes out on the first frame of the next cycle.
  sentMIDI_.armed = false;
  sendBytes_ = message;
  sentMIDI_.arm(hostTime);
}

// The frame count travels in the action's time: a new request makes the audio thread start afresh.
void PipeWireProbeClient::record(std::size_t frames) {
  // What is armed below is a request number, not a time. keep() starts over when the number
  // differs from the one it is working on, so two recordings of equal length in a row are still
  // told apart.
  recording_.armed = false;
  recordFrames_ = std::clamp<std::size_t>(frames, 1, maxRecordedFrames);
  recording_.arm(++recordRequest_);
}

// Names the request to end rather than setting a flag, so an old end does not cut short a later
// recording, which has a higher number. The cycle in which keep() notices it is still recorded.
void PipeWireProbeClient::endRecording() { recordEnd_ = recordRequest_.load(); }

// Messages must come in time order, across calls too: send() looks at the next unplayed one alone,
// so a late one holds back those behind it.
void PipeWireProbeClient::playPart(const std::vector<Timed>& messages) { append(part_, partSize_, messages); }

std::vector<PipeWireProbeClient::Mark> PipeWireProbeClient::partPlayed() const {
  return published(partMarks_, partPlayed_);
}

// In time order as well, because the attacks are taken one after another from the front.
void PipeWireProbeClient::soundAttacks(const std::vector<std::uint64_t>& hostTimes) {
  append(attacks_, attackCount_, hostTimes);
}

std::vector<PipeWireProbeClient::Mark> PipeWireProbeClient::attacksSounded() const {
  return published(attackMarks_, attacksSounded_);
}

void PipeWireProbeClient::logMIDI() {
  // Logging pauses while the count goes back to zero, then starts again from an empty log.
  logging_ = false;
  loggedCount_ = 0;
  logging_ = true;
}

std::vector<PipeWireProbeClient::Received> PipeWireProbeClient::loggedMIDI() const {
  return published(logged_, loggedCount_);
}

std::optional<PipeWireProbeClient::Recording> PipeWireProbeClient::recorded() const {
  const std::optional<Mark> first = recording_.result();
  if (!first) return std::nullopt;
  // The length may be less than was asked for, when endRecording() came first. Without a second
  // input its channel is an empty vector, and the range must then stay at its beginning.
  const auto length = static_cast<std::ptrdiff_t>(recordedLength_.load());
  const auto second = recordedSecond_.begin() + (recordedSecond_.empty() ? 0 : length);
  return Recording{*first, {recorded_.begin(), recorded_.begin() + length}, {recordedSecond_.begin(), second}};
}

// The loop thread.
void PipeWireProbeClient::stateChanged(void* self, pw_filter_state /*old*/, pw_filter_state state,
                                       const char* /*error*/) {
  auto& probe = *static_cast<PipeWireProbeClient*>(self);
  // The state is stored before the signal, so that start(), woken by it, finds the new value.
  probe.state_ = state;
  probe.connection_->signal();
}

// PipeWire's real-time thread.
void PipeWireProbeClient::process(void* self, spa_io_position* position) noexcept {
  auto& probe = *static_cast<PipeWireProbeClient*>(self);
  // A cycle of no frames is skipped; markAt() divides by the frame count.
  if (position == nullptr || position->clock.duration == 0) return;
  const spa_io_clock& clock = position->clock;
  Cycle cycle{.firstFrame = static_cast<std::int64_t>(clock.position),
              .frames = static_cast<std::uint32_t>(clock.duration),
              .hostTime = clock.nsec,
              .duration = clock.next_nsec - clock.nsec};
  // Where the clock gives no later time for the next cycle, the difference above is zero or wraps
  // round. The length then comes from the rate: 256 frames at 1/48000 are 256 * 1,000,000,000 /
  // 48000 = 5,333,333 ns.
  if (clock.next_nsec <= clock.nsec && clock.rate.denom > 0)
    cycle.duration = clock.duration * SPA_NSEC_PER_SEC * clock.rate.num / clock.rate.denom;
  // Goes first, because keep(), called from hear(), needs the missed frames worked out for this
  // very cycle.
  probe.follow(clock);
  probe.hear(cycle);
  probe.play(cycle);
  probe.receive(cycle);
  probe.send(cycle);
}

// A cycle follows the last of the same clock where that one ended; anything else is a cycle missed.
void PipeWireProbeClient::follow(const spa_io_clock& clock) noexcept {
  const bool sameClock = clock.id == lastClock_;
  // expectedPosition_ holds the position of the last cycle, and this one should lie its own
  // duration further on. After 1024, a cycle of 256 at 1280 is in step; at 1792 it counts as an
  // xrun with 512 frames missed. A position behind the expected one is an xrun too, but misses no
  // frames. A change of clock counts as neither.
  if (sameClock && clock.position != expectedPosition_ + clock.duration) ++xruns_;
  missedFrames_ = sameClock && clock.position > expectedPosition_ + clock.duration
                      ? clock.position - (expectedPosition_ + clock.duration)
                      : 0;
  lastClock_ = clock.id;
  expectedPosition_ = clock.position;
  quantum_ = static_cast<std::uint32_t>(clock.duration);
  // The rate is the length of a frame in seconds as a fraction, so 1/48000 gives 48000.
  if (clock.rate.num > 0) sampleRate_ = clock.rate.denom / clock.rate.num;
  ++cycles_;
}

void PipeWireProbeClient::hear(const Cycle& cycle) noexcept {
  if (audioIn_ == nullptr) return;
  // Both inputs are taken every cycle: a port whose buffers wait unread gets none once the graph gives it new ones
  // (at a quantum change).
  const auto* in = static_cast<const float*>(pw_filter_get_dsp_buffer(audioIn_, cycle.frames));
  const auto* second =
      secondAudioIn_ != nullptr ? static_cast<const float*>(pw_filter_get_dsp_buffer(secondAudioIn_, cycle.frames))
                                : nullptr;
  // The first sample louder than 0.25 either way ends the listening. Clicks and attacks, at 1 and
  // 0.3, are both above it when they arrive at full level. A cycle without such a sample leaves it
  // armed for the next.
  if (heard_.armed && in != nullptr)
    for (std::uint32_t i = 0; i < cycle.frames; ++i)
      if (std::fabs(in[i]) > 0.25F) {
        heard_.finish(cycle.markAt(i));
        break;
      }
  if (!recording_.armed) return;
  keep(cycle, in, second);
}

// The frames the graph ran without the probe are kept as silence, then this cycle's.
void PipeWireProbeClient::keep(const Cycle& cycle, const float* in, const float* second) noexcept {
  // For a recording, hostTime holds the request number from record(). A new one empties the count
  // and sets the start mark to this cycle's first frame.
  const bool starting = recording_.hostTime != recordingRequest_;
  if (starting) {
    recordingRequest_ = recording_.hostTime;
    recordedFrames_ = 0;
    recordingStart_ = cycle.markAt(0);
  }
  const bool ending = recordEnd_ == recordingRequest_;
  const std::size_t wanted = recordFrames_;
  // `frames` frames of each channel (silence where there is no input), as far as the recording goes.
  const auto write = [&](std::size_t frames, const float* left, const float* right) {
    // The inner min keeps the subtraction from wrapping below zero. With 600 wanted and 512
    // recorded, a cycle of 256 adds 88.
    const std::size_t count = std::min(frames, wanted - std::min(wanted, recordedFrames_));
    const auto place = [&](std::vector<float>& to, const float* from) {
      if (to.empty()) return;
      const auto at = to.begin() + static_cast<std::ptrdiff_t>(recordedFrames_);
      if (from != nullptr)
        std::copy_n(from, count, at);
      else
        std::fill_n(at, count, 0.0F);
    };
    place(recorded_, left);
    place(recordedSecond_, right);
    recordedFrames_ += count;
  };
  // Silence for missed frames keeps later sounds at their true distance from the start mark. A gap
  // before the first recorded cycle is not part of the recording.
  if (!starting) write(missedFrames_, nullptr, nullptr);
  write(cycle.frames, in, second);
  if (recordedFrames_ < wanted && !ending) return;
  // Stored before finish(), so that recorded() finds the length in place once there is a result.
  recordedLength_ = recordedFrames_;
  recording_.finish(recordingStart_);
}

void PipeWireProbeClient::play(const Cycle& cycle) noexcept {
  if (audioOut_ == nullptr) return;
  auto* out = static_cast<float*>(pw_filter_get_dsp_buffer(audioOut_, cycle.frames));
  if (out == nullptr) return;
  // The buffer may still hold an earlier cycle's sound, so it is cleared before anything is put
  // into it.
  std::fill_n(out, cycle.frames, 0.0F);
  soundAttacksDue(cycle, out);
  // Comes after the attacks, so a click replaces whatever sample they put on its frame. One due
  // later stays armed.
  if (clicked_.armed)
    if (const auto offset = cycle.offsetOf(clicked_.hostTime)) {
      out[*offset] = 1;
      clicked_.finish(cycle.markAt(*offset));
    }
}

void PipeWireProbeClient::soundAttacksDue(const Cycle& cycle, float* out) noexcept {
  const std::size_t count = attackCount_.load(std::memory_order_acquire);
  std::size_t next = attacksSounded_.load(std::memory_order_relaxed);
  for (std::uint32_t i = 0; i < cycle.frames; ++i) {
    // Starts the attacks due at or before this frame. Two on the same frame both get a mark but
    // sound as one, and a new attack cuts off the one still sounding.
    while (next < count) {
      const std::optional<std::uint32_t> offset = cycle.offsetOf(attacks_[next]);
      if (!offset || *offset > i) break;
      attackMarks_[next++] = cycle.markAt(i);
      attackPosition_ = 0;
    }
    // attackPosition_ outlives the call, so an attack begun near the end of a cycle goes on in the
    // next. Its first sample is 1, the rest 0.3, which makes the onset stand out.
    if (attackPosition_ < attackFrames) out[i] = attackPosition_++ == 0 ? 1.0F : 0.3F;
  }
  // Released after the marks are written, so that attacksSounded() does not read one before it is
  // there.
  attacksSounded_.store(next, std::memory_order_release);
}

void PipeWireProbeClient::receive(const Cycle& cycle) noexcept {
  if (midiIn_ == nullptr) return;
  pw_buffer* buffer = pw_filter_dequeue_buffer(midiIn_);
  if (buffer == nullptr) return;
  const spa_data& data = buffer->buffer->datas[0];
  const auto* pod = data.data != nullptr && data.chunk != nullptr
                        ? static_cast<const spa_pod*>(
                              spa_pod_from_data(data.data, data.maxsize, data.chunk->offset, data.chunk->size))
                        : nullptr;
  PipeWireCalls::forEachMIDI(pod, [&](std::uint32_t offset, std::span<const std::uint8_t> bytes) {
    // Messages shorter than three bytes are filled up with zeros, longer ones cut to their first
    // three.
    std::array<std::uint8_t, 3> first{};
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 3), first.begin());
    // An offset past the end of the cycle is taken as its last frame.
    const Mark mark = cycle.markAt(std::min(offset, cycle.frames - 1));
    const std::size_t count = loggedCount_.load(std::memory_order_relaxed);
    // A full log keeps its oldest messages and drops the new ones.
    if (logging_ && count < maxLoggedMessages) {
      logged_[count] = {mark, first};
      loggedCount_.store(count + 1, std::memory_order_release);
    }
    if (!receivedMIDI_.armed) return;
    // The bytes are stored before finish(), so that they belong to the mark a waiting test then
    // sees.
    receivedBytes_ = first;
    receivedMIDI_.finish(mark);
  });
  // A dequeued buffer has to go back to its port, or the port runs out of them; send() does so
  // even with one it cannot write to.
  pw_filter_queue_buffer(midiIn_, buffer);
}

// Every cycle writes a sequence, empty but for the messages that fall due in it: the one of sendMIDI() and the
// part's, in the order of their frames.
void PipeWireProbeClient::send(const Cycle& cycle) noexcept {
  if (midiOut_ == nullptr) return;
  pw_buffer* buffer = pw_filter_dequeue_buffer(midiOut_);
  if (buffer == nullptr) return;
  spa_data& data = buffer->buffer->datas[0];
  if (data.data == nullptr || data.chunk == nullptr) {
    pw_filter_queue_buffer(midiOut_, buffer);
    return;
  }
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, data.data, data.maxsize);
  spa_pod_frame frame{};
  spa_pod_builder_push_sequence(&builder, &frame, 0);
  const auto write = [&](std::uint32_t offset, const std::array<std::uint8_t, 3>& bytes) {
    spa_pod_builder_control(&builder, offset, SPA_CONTROL_Midi);
    spa_pod_builder_bytes(&builder, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return cycle.markAt(offset);
  };
  // The largest value, so that min() and the comparison below prefer any real offset to it.
  constexpr std::uint32_t notDue = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t single = sentMIDI_.armed ? cycle.offsetOf(sentMIDI_.hostTime).value_or(notDue) : notDue;
  const std::size_t size = partSize_.load(std::memory_order_acquire);
  std::size_t next = partPlayed_.load(std::memory_order_relaxed);
  // Merges the single message with the part by offset; on a tie the single one goes first. With
  // the single at 40 and the part at 10 and 40, the order is part 10, single 40, part 40. `last`
  // keeps offsets from going backwards: a part message that is due earlier than the one before it
  // is written on that one's frame.
  for (std::uint32_t last = 0;;) {
    const std::uint32_t due = next < size ? cycle.offsetOf(part_[next].hostTime).value_or(notDue) : notDue;
    if (single == notDue && due == notDue) break;
    last = std::max(std::min(single, due), last);
    if (single <= due) {
      sentMIDI_.finish(write(last, sendBytes_));
      single = notDue;
    } else {
      partMarks_[next] = write(last, part_[next].bytes);
      ++next;
    }
  }
  partPlayed_.store(next, std::memory_order_release);
  spa_pod_builder_pop(&builder, &frame);
  data.chunk->offset = 0;
  // The builder's offset is the number of bytes the finished sequence takes up, so it is read
  // after the pop that closes the sequence.
  data.chunk->size = builder.state.offset;
  data.chunk->stride = 1;
  data.chunk->flags = 0;
  pw_filter_queue_buffer(midiOut_, buffer);
}

PipeWireProbeClient::Mark PipeWireProbeClient::Cycle::markAt(std::uint32_t offset) const noexcept {
  // Adding half the divisor rounds to the nearest nanosecond. In a cycle of 256 frames and
  // 5,333,333 ns, frame 128 lies 2,666,666.5 ns in, which becomes 2,666,667.
  const std::uint64_t sinceFirst = (offset * duration + frames / 2) / frames;
  return {firstFrame + offset, hostTime + sinceFirst, offset, hostTime};
}

std::optional<std::uint32_t> PipeWireProbeClient::Cycle::offsetOf(std::uint64_t time) const noexcept {
  // A time already past is due at once, on the first frame, so a late request is played late
  // rather than lost.
  if (time <= hostTime) return 0;
  if (time - hostTime >= duration) return std::nullopt;
  const std::uint64_t ahead = ((time - hostTime) * frames + duration / 2) / duration;
  // Rounding to the nearest frame can reach the end of the cycle: 5,323,333 ns into one of
  // 5,333,333 ns and 256 frames is frame 255.52, hence 256. That belongs to the next cycle, which
  // finds the time past and uses its frame 0.
  if (ahead >= frames) return std::nullopt;
  return static_cast<std::uint32_t>(ahead);
}

} // namespace zemtrio
