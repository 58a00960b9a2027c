/*
 * Offers the graph's MIDI ports as sources and destinations, and moves messages between them and
 * our own filter's ports. Incoming events go from the audio thread through a queue to the loop
 * thread, which delivers them. Outgoing ones are queued on an output by the sender; the loop
 * thread links that output, and the audio thread writes them. refsMutex_ guards the graph and the
 * endpoint refs, sendMutex_ the choice of output, and the loop's lock the source links.
 */
#include "platform/pipewire/PipeWireMIDIPlatform.h"

#include "platform/midi/MIDIByteStream.h"
#include "platform/midi/UniversalMIDIPacket.h"
#include "platform/pipewire/PipeWireCalls.h"
#include "platform/pipewire/PipeWireRouting.h"
#include "platform/runtime/HostClock.h"


#include <algorithm>
#include <span>

namespace zemtrio {

namespace {

// While a link of an output is being made, it is looked at this often.
constexpr long stepNanoseconds = 1'000'000;

} // namespace

std::string PipeWireMIDIPlatform::outputPortName(std::size_t index) {
  // Index 0 gives "midi_out", index 1 "midi_out_2". stepOutputs finds our ports in the graph by
  // these names, so they must match those the filter's ports carry.
  return index == 0 ? "midi_out" : "midi_out_" + std::to_string(index + 1);
}

PipeWireMIDIPlatform::PipeWireMIDIPlatform(PipeWireLoop& loop, Executor& notifications, void* input,
                                           const std::array<void*, outputCount>& outputs)
    : MIDIPlatform(notifications), loop_(loop), input_(input) {
  for (std::size_t i = 0; i < outputCount; ++i) outputs_[i] = std::make_unique<PipeWireMIDIOutput>(outputs[i]);
  // The events carry work to the loop thread: inputEvent_ is signalled by the audio thread,
  // stepEvent_ by senders. The timer repeats the stepping while a link is pending.
  inputEvent_ = PipeWireCalls::addEvent(loop_.loop(), inputArrived, this);
  stepEvent_ = PipeWireCalls::addEvent(loop_.loop(), stepWanted, this);
  stepTimer_ = PipeWireCalls::addTimer(loop_.loop(), stepDue, this);
}

PipeWireMIDIPlatform::~PipeWireMIDIPlatform() {
  // Destroying links calls into PipeWire, so the loop given to the constructor must outlive this
  // object.
  sourceLinks_.clear();
  for (auto& output : outputs_) output.reset();
  for (spa_source* source : {inputEvent_, stepEvent_, stepTimer_}) PipeWireCalls::destroySource(loop_.loop(), source);
}

std::vector<MIDIEndpoint> PipeWireMIDIPlatform::sources() { return endpoints(true); }

std::vector<MIDIEndpoint> PipeWireMIDIPlatform::destinations() { return endpoints(false); }

std::vector<MIDIEndpoint> PipeWireMIDIPlatform::endpoints(bool output) {
  std::vector<MIDIEndpoint> found;
  if (!alive_) return found;
  std::lock_guard lock(refsMutex_);
  for (const auto& [id, port] : graph_->ports) {
    if (!port.midi || port.output != output || port.node == ourNode_) continue;
    // A port listed before keeps its ref; only a new pair of id and full name takes the next
    // number.
    const auto [entry, added] = refs_.try_emplace({id, graph_->fullName(port)}, nextRef_);
    if (added) ++nextRef_;
    found.push_back(PipeWireRouting::midiEndpoint(*graph_, port, entry->second));
  }
  return found;
}

std::optional<std::uint32_t> PipeWireMIDIPlatform::portOf(MIDIEndpointRef ref) const {
  std::lock_guard lock(refsMutex_);
  // refs_ is keyed by port, so finding a ref means a walk through it. A ref whose port has left
  // the graph gives none.
  for (const auto& [key, known] : refs_)
    if (known == ref && graph_->port(key.first) != nullptr) return key.first;
  return std::nullopt;
}

std::optional<std::uint32_t> PipeWireMIDIPlatform::ownPort(const char* name) const {
  std::lock_guard lock(refsMutex_);
  for (const auto& [id, port] : graph_->ports)
    if (port.node == ourNode_ && port.name == name) return id;
  return std::nullopt;
}

void PipeWireMIDIPlatform::connectSource(MIDIEndpointRef source) {
  // Both lookups take and release refsMutex_ before the loop's lock is taken. Holding it across
  // that lock could deadlock with graphChanged, which wants refsMutex_ on the loop thread.
  const std::optional<std::uint32_t> port = portOf(source);
  const std::optional<std::uint32_t> input = ownPort(inputPortName);
  if (!port || !input) return;
  const PipeWireLoop::Lock locked = loop_.lock();
  if (alive_) sourceLinks_[source] = std::make_unique<PipeWireLink>(loop_.core(), *port, *input);
}

void PipeWireMIDIPlatform::disconnectSource(MIDIEndpointRef source) {
  const PipeWireLoop::Lock locked = loop_.lock();
  sourceLinks_.erase(source);
}

bool PipeWireMIDIPlatform::send(MIDIEndpointRef destination, const MIDIPacketList& packets) {
  const std::optional<std::uint32_t> port = portOf(destination);
  if (!port || !alive_) return false;
  bool queued = true;
  {
    std::lock_guard lock(sendMutex_);
    PipeWireMIDIOutput* output = outputFor(destination, *port);
    if (output == nullptr) return false;
    for (const MIDIPacket& packet : packets)
      for (const MIDIShortMessage& message : MIDIByteStream::split(packet.bytes))
        queued = output->schedule(packet.timeStamp, message) && queued;
  }
  // A newly assigned output has only noted its destination; this wakes the loop thread to make the
  // link.
  PipeWireCalls::signalEvent(loop_.loop(), stepEvent_);
  return queued;
}

void PipeWireMIDIPlatform::flush(MIDIEndpointRef destination) {
  // The lock keeps outputFor from redirecting an output between the comparison and its flush.
  std::lock_guard lock(sendMutex_);
  for (const auto& output : outputs_)
    if (output->destination() == destination) output->flush();
}

// The outputs are made with the platform and never replaced. Without a server nothing will be written.
bool PipeWireMIDIPlatform::isDrained() const {
  return !alive_ ||
         std::all_of(outputs_.begin(), outputs_.end(), [](const auto& output) { return output->isDrained(); });
}

// Holds sendMutex_.
PipeWireMIDIOutput* PipeWireMIDIPlatform::outputFor(MIDIEndpointRef destination, std::uint32_t port) {
  PipeWireMIDIOutput* output = portFor(outputs_, destination);
  // The output handed back may still follow another destination and is then redirected. One that
  // already follows this destination is left alone, so its link is not started over.
  if (output != nullptr && output->destination() != destination) output->assign(destination, port);
  return output;
}

// The loop thread.
void PipeWireMIDIPlatform::graphChanged(const std::shared_ptr<const PipeWireGraphSnapshot>& graph,
                                        std::uint32_t ourNode) {
  std::string listed;
  {
    std::lock_guard lock(refsMutex_);
    graph_ = graph;
    ourNode_ = ourNode;
    // Ids can be reused, so a ref survives only while its id still carries the same full name. A
    // renamed port gets a new ref at the next listing.
    std::erase_if(refs_, [&](const auto& entry) {
      const Port* port = graph->port(entry.first.first);
      return port == nullptr || graph->fullName(*port) != entry.first.second;
    });
    for (const auto& [id, port] : graph->ports) {
      if (!port.midi) continue;
      // The text serves only for comparison: a port "a:out" linked to "b:in" adds "a:out" and ">
      // b:in" on separate lines. Changes that leave the MIDI ports, their names and their links
      // alone thus notify nobody.
      listed += graph->fullName(port) + '\n';
      for (const Port* other : graph->linkedTo(port)) listed += "> " + graph->fullName(*other) + '\n';
    }
  }
  // A source's link goes with its port. This runs on the loop thread, which holds the loop's lock
  // during callbacks, as connectSource does when it adds one.
  std::erase_if(sourceLinks_, [&](const auto& link) { return graph->port(link.second->outputPort()) == nullptr; });
  for (const auto& output : outputs_) output->follow(*graph);
  if (listed == listed_) return;
  listed_ = std::move(listed);
  endpointsChanged();
}

void PipeWireMIDIPlatform::serverGone() {
  alive_ = false;
  std::lock_guard lock(refsMutex_);
  // An empty graph, not a null one: portOf and ownPort dereference it without a check.
  graph_ = std::make_shared<PipeWireGraphSnapshot>();
  refs_.clear();
  listed_.clear();
  endpointsChanged();
}

// Audio thread. Input time stamps are the host times of the events' frames.
void PipeWireMIDIPlatform::process(const AudioCycle& cycle) noexcept {
  cycles_.fetch_add(1, std::memory_order_relaxed);
  readInput(cycle);
  for (const auto& output : outputs_) output->process(cycle);
}

// Audio thread. A bridge delivers one message per control; what is not one message (system exclusive) is skipped.
// The loop thread is woken once for the cycle, as PipeWire's own nodes wake each other.
void PipeWireMIDIPlatform::readInput(const AudioCycle& cycle) noexcept {
  pw_buffer* buffer = pw_filter_dequeue_buffer(input_);
  if (buffer == nullptr) return;
  const spa_data& data = buffer->buffer->datas[0];
  bool arrived = false;
  if (data.data != nullptr && data.chunk != nullptr) {
    const auto* pod =
        static_cast<const spa_pod*>(spa_pod_from_data(data.data, data.maxsize, data.chunk->offset, data.chunk->size));
    // Offsets are held within the cycle: with 256 frames, an offset of 300 is stamped as frame
    // 255. A cycle of no frames uses frame 0.
    const std::size_t lastFrame = cycle.frames == 0 ? 0 : cycle.frames - 1;
    PipeWireCalls::forEachMIDI(pod, [&](std::uint32_t offset, std::span<const std::uint8_t> bytes) noexcept {
      const std::optional<MIDIShortMessage> message = MIDIByteStream::message(bytes);
      if (!message) return;
      inputQueue_.push(cycle.hostTimeAt(std::min<std::size_t>(offset, lastFrame)), UniversalMIDIPacket::word(*message));
      arrived = true;
    });
  }
  // The buffer goes back even when it held nothing usable, or the port would run out of buffers.
  pw_filter_queue_buffer(input_, buffer);
  if (arrived) PipeWireCalls::signalEvent(loop_.loop(), inputEvent_);
}

void PipeWireMIDIPlatform::inputArrived(void* self, std::uint64_t /*count*/) {
  auto& platform = *static_cast<PipeWireMIDIPlatform*>(self);
  const MIDIEventList list = platform.inputQueue_.take();
  // An earlier wake may have emptied the queue already; then there is nothing to deliver.
  if (!list.packets.empty()) platform.deliver(list);
}

void PipeWireMIDIPlatform::stepWanted(void* self, std::uint64_t /*count*/) {
  static_cast<PipeWireMIDIPlatform*>(self)->stepOutputs();
}

void PipeWireMIDIPlatform::stepDue(void* self, std::uint64_t /*expirations*/) {
  static_cast<PipeWireMIDIPlatform*>(self)->stepOutputs();
}

// The loop thread: every output's link moves on; the timer runs while one waits for the server.
void PipeWireMIDIPlatform::stepOutputs() {
  bool waiting = false;
  const std::uint64_t now = HostClock().nowHostTime();
  for (std::size_t i = 0; i < outputCount; ++i)
    if (const std::optional<std::uint32_t> own = ownPort(outputPortName(i).c_str()))
      waiting = outputs_[i]->step(loop_.core(), *own, cycles_.load(std::memory_order_relaxed), now) || waiting;
  PipeWireCalls::setTimer(loop_.loop(), stepTimer_, waiting ? stepNanoseconds : 0, waiting ? stepNanoseconds : 0);
}

} // namespace zemtrio
