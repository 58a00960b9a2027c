/*
 * Records a JACK client's audio and MIDI input on one frame axis and plays queued MIDI messages,
 * with optional clicks, from the same process callback. The constructor allocates the buffers and
 * registers the ports before activation, so that the callback only fills memory that already
 * exists. Each cycle stores its input at its distance from the first cycle, then sends the
 * messages that are due and renders their clicks. Other threads follow progress through atomic
 * counts, each stored after the data it covers.
 */
#include "JackRecorder.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zemtrio {

namespace {

constexpr std::size_t mostMIDIEvents = 65'536;
constexpr std::size_t longestPart = 4096;

} // namespace

JackRecorder::JackRecorder(const std::string& serverName, const std::string& name, double seconds, Ports ports,
                           MIDIPortLook look) {
  jack_status_t status{};
  // An empty server name is the default server (PipeWire's).
  const auto options =
      static_cast<jack_options_t>(JackNoStartServer | JackUseExactName | (serverName.empty() ? 0 : JackServerName));
  // With these options opening fails, rather than starting a server or taking a changed name when
  // the name is in use. The last argument is read only if JackServerName is set.
  client_ = jack_client_open(name.c_str(), options, &status, serverName.c_str());
  if (client_ == nullptr) throw std::runtime_error("the recorder could not open");
  const auto frames = static_cast<std::size_t>(std::ceil(seconds * jack_get_sample_rate(client_)));
  // Filled with zeros, so frames of a cycle that never ran for this client read as silence.
  for (std::vector<float>& channel : audio_) channel.assign(frames, 0.0F);
  midi_.resize(mostMIDIEvents);
  part_.resize(longestPart);
  playedFrames_.resize(longestPart);
  periodFrames_ = jack_get_buffer_size(client_);
  audioIn_[0] = jack_port_register(client_, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  audioIn_[1] = jack_port_register(client_, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  const auto registerMIDI = [&](unsigned long direction) {
    return jack_port_register(client_, TestMIDIPorts::shortName(look, name, direction).c_str(), JACK_DEFAULT_MIDI_TYPE,
                              TestMIDIPorts::flags(look, direction), 0);
  };
  midiIn_ = registerMIDI(JackPortIsInput);
  if (ports != Ports::recordOnly) midiOut_ = registerMIDI(JackPortIsOutput);
  if (ports == Ports::recordPlayAndSound) {
    audioOut_[0] = jack_port_register(client_, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    audioOut_[1] = jack_port_register(client_, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    clickStarts_.reserve(longestPart);
  }
  jack_set_process_callback(client_, process, this);
  jack_set_xrun_callback(
      client_,
      [](void* self) noexcept {
        ++static_cast<JackRecorder*>(self)->xruns_;
        return 0;
      },
      this);
  // Measured before activation, because the first cycle may already convert host times.
  clock_.measure();
  if (jack_activate(client_) != 0) {
    // The destructor does not run for a constructor that throws, so the client is closed here.
    jack_client_close(client_);
    throw std::runtime_error("the recorder could not start");
  }
  active_ = true;
}

JackRecorder::~JackRecorder() { stop(); }

bool JackRecorder::connect(const std::string& source, const std::string& destination) {
  return jack_connect(client_, source.c_str(), destination.c_str()) == 0;
}

void JackRecorder::stop() {
  if (!active_) return;
  active_ = false;
  // Deactivating first ends the callbacks, so nothing writes into the audio vectors while they are
  // cut to the recorded length. A second call returns early, which lets the destructor follow an
  // explicit stop.
  jack_deactivate(client_);
  jack_client_close(client_);
  for (std::vector<float>& channel : audio_) channel.resize(recordedFrames_.load());
}

void JackRecorder::play(const std::vector<MIDIEvent>& messages) {
  if (midiOut_ == nullptr) throw std::logic_error("this recorder does not play");
  const std::size_t size = partSize_.load();
  if (size + messages.size() > part_.size()) throw std::length_error("the recorder plays 4096 messages at most");
  std::copy(messages.begin(), messages.end(), part_.begin() + static_cast<std::ptrdiff_t>(size));
  // The release pairs with the acquire in playDue: a callback that sees the new size also sees the
  // messages below it. With 4000 messages queued, 96 more fit; 97 throw before anything is copied.
  partSize_.store(size + messages.size(), std::memory_order_release);
}

std::vector<std::int64_t> JackRecorder::playedFrames() const {
  return {playedFrames_.begin(), playedFrames_.begin() + static_cast<std::ptrdiff_t>(playedCount_.load())};
}

std::uint64_t JackRecorder::hostTimeOf(std::int64_t frame) const {
  return clock_.hostTime(jack_frames_to_time(client_, firstFrame_ + static_cast<jack_nframes_t>(frame)));
}

std::vector<JackRecorder::MIDIEvent> JackRecorder::midi() const {
  return {midi_.begin(), midi_.begin() + static_cast<std::ptrdiff_t>(midiCount_.load())};
}

std::vector<StampedNote> JackRecorder::notes() const {
  std::vector<StampedNote> found;
  for (const MIDIEvent& event : midi())
    if (isNote(event.bytes[0])) found.push_back({event.hostTime, event.bytes});
  return found;
}

// The recorder's audio thread: places the cycle at its frame on JACK's clock.
int JackRecorder::process(jack_nframes_t frames, void* self) noexcept {
  auto& recorder = *static_cast<JackRecorder*>(self);
  const jack_nframes_t cycleFrame = jack_last_frame_time(recorder.client_);
  if (!recorder.started_) {
    recorder.started_ = true;
    recorder.firstFrame_ = cycleFrame;
  }
  // The 32-bit subtraction stays right when JACK's frame counter wraps: a first frame of
  // 4294967040 and a cycle at 256 give 512.
  const std::size_t at = cycleFrame - recorder.firstFrame_;
  if (frames > recorder.periodFrames_.load(std::memory_order_relaxed)) recorder.periodFrames_ = frames;
  const std::size_t capacity = recorder.audio_[0].size();
  if (at + frames > capacity) recorder.overflowed_ = true;
  // A cycle that crosses the end keeps only its beginning: with a capacity of 1000, 256 frames at
  // 896 keep 104. A cycle wholly past the end keeps none, and the copy below then starts at the
  // vector's end.
  const std::size_t kept = at < capacity ? std::min<std::size_t>(frames, capacity - at) : 0;
  for (std::size_t c = 0; c < recorder.audio_.size(); ++c) {
    const auto* in = static_cast<const float*>(jack_port_get_buffer(recorder.audioIn_[c], frames));
    std::copy_n(in, kept, recorder.audio_[c].begin() + static_cast<std::ptrdiff_t>(std::min(at, capacity)));
  }
  void* midiIn = jack_port_get_buffer(recorder.midiIn_, frames);
  std::size_t count = recorder.midiCount_.load(std::memory_order_relaxed);
  jack_midi_event_t event;
  for (jack_nframes_t index = 0; index < jack_midi_get_event_count(midiIn); ++index) {
    if (jack_midi_event_get(&event, midiIn, index) != 0 || count == recorder.midi_.size()) continue;
    MIDIEvent& recorded = recorder.midi_[count++];
    recorded.frame = static_cast<std::int64_t>(at + event.time);
    recorded.hostTime = recorder.clock_.hostTime(jack_frames_to_time(recorder.client_, cycleFrame + event.time));
    recorded.bytes = {};
    // Longer messages are cut to three bytes; shorter ones leave the remaining bytes zero.
    std::copy_n(event.buffer, std::min<std::size_t>(event.size, 3), recorded.bytes.begin());
  }
  recorder.midiCount_.store(count, std::memory_order_release);
  recorder.playDue(cycleFrame, frames);
  recorder.recordedFrames_.store(std::min(at + frames, capacity), std::memory_order_release);
  return 0;
}

// The recorder's audio thread: the part's messages due before the next cycle, at their frames in this one.
void JackRecorder::playDue(jack_nframes_t cycleFrame, jack_nframes_t frames) noexcept {
  if (midiOut_ == nullptr) return;
  void* midiOut = jack_port_get_buffer(midiOut_, frames);
  // JACK requires a MIDI output buffer to be cleared in each cycle before events are written to
  // it.
  jack_midi_clear_buffer(midiOut);
  const std::size_t size = partSize_.load(std::memory_order_acquire);
  std::size_t next = playedCount_.load(std::memory_order_relaxed);
  jack_nframes_t lastOffset = 0;
  clickStarts_.clear();
  for (; next < size; ++next) {
    const MIDIEvent& message = part_[next];
    const jack_nframes_t frame = jack_time_to_frames(client_, clock_.microseconds(message.hostTime));
    // Signed distance from the cycle's start, right across a counter wrap as well; negative when
    // the message's time has passed.
    const auto ahead = static_cast<std::int32_t>(frame - cycleFrame);
    // The part is in ascending host time, so the first message beyond this cycle ends the search
    // and is looked at again in the next.
    if (ahead >= static_cast<std::int32_t>(frames)) break;
    // JACK wants events in frame order, so an offset never falls below the one before it, and late
    // messages go out at 0: distances of -5, 40 and 38 become 0, 40 and 40.
    lastOffset = std::max(lastOffset, static_cast<jack_nframes_t>(std::max(ahead, 0)));
    // Program change (0xC0) and channel pressure (0xD0) carry a single data byte; the mask 0xE0
    // maps both to 0xC0.
    const std::size_t length = (message.bytes[0] & 0xE0) == 0xC0 ? 2 : 3;
    jack_midi_event_write(midiOut, lastOffset, message.bytes.data(), length);
    playedFrames_[next] = static_cast<std::int64_t>(cycleFrame - firstFrame_ + lastOffset);
    // A note-on with velocity 0 is a note-off and gets no click. The capacity check keeps
    // push_back from allocating on the audio thread.
    if ((message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] > 0 && clickStarts_.size() < clickStarts_.capacity())
      clickStarts_.push_back(lastOffset);
  }
  // Stored after the frames above, so a reader of the count finds those entries written.
  playedCount_.store(next, std::memory_order_release);
  sound(frames);
}

// The recorder's audio thread: the clicks of this cycle's note-ons (and the rest of one begun in the last).
void JackRecorder::sound(jack_nframes_t frames) noexcept {
  if (audioOut_[0] == nullptr) return;
  std::array<float*, 2> out{};
  for (std::size_t c = 0; c < out.size(); ++c) out[c] = static_cast<float*>(jack_port_get_buffer(audioOut_[c], frames));
  std::size_t nextStart = 0;
  for (jack_nframes_t i = 0; i < frames; ++i) {
    // Several notes can start on one frame, and they share a click; a note during a click restarts
    // it.
    while (nextStart < clickStarts_.size() && clickStarts_[nextStart] == i) {
      clickPosition_ = 0;
      ++nextStart;
    }
    // Position 0 gives the full-scale sample, 1 to 95 give 0.3, and 96, also the initial value, is
    // silence. The position outlives the cycle: a click begun at frame 200 of 256 sounds for 56
    // frames here and 40 in the next.
    const float sample = clickPosition_ == 0 ? 1.0F : clickPosition_ < clickFrames ? 0.3F : 0.0F;
    if (clickPosition_ < clickFrames) ++clickPosition_;
    for (float* channel : out) channel[i] = sample;
  }
}

} // namespace zemtrio
