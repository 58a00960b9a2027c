#pragma once

#include "platform/midi/MIDIInputQueue.h"
#include "platform/midi/MIDIPlatform.h"
#include "platform/pipewire/PipeWireGraphSnapshot.h"
#include "platform/pipewire/PipeWireLink.h"
#include "platform/pipewire/PipeWireLoop.h"
#include "platform/pipewire/PipeWireMIDIOutput.h"
#include "platform/runtime/AudioCycle.h"
#include "platform/runtime/Executor.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zemtrio {

// The MIDI platform on our PipeWire node: other nodes' MIDI output ports are our sources, their MIDI input ports
// our destinations; an endpoint belongs to the device a bridge names in its port, else to its node. Sources are
// linked to our one MIDI input. Each destination sent to gets one of our MIDI output ports, linked to it alone,
// which it keeps while anything sent to it is left to write: switching between destinations loses nothing.
// Sending never waits for the server; the loop thread makes the links. Input is delivered on the loop thread,
// woken by the audio thread in the cycle it arrived.
class PipeWireMIDIPlatform final : public MIDIPlatform {
public:
  static constexpr std::size_t outputCount = 4;
  static constexpr const char* inputPortName = "midi_in";
  // "midi_out", "midi_out_2" ...
  static std::string outputPortName(std::size_t index);

  // Under the loop's lock. `input` and `outputs` are our filter's MIDI ports.
  PipeWireMIDIPlatform(PipeWireLoop& loop, Executor& notifications, void* input,
                       const std::array<void*, outputCount>& outputs);
  // Under the loop's lock.
  ~PipeWireMIDIPlatform() override;

  std::vector<MIDIEndpoint> sources() override;
  std::vector<MIDIEndpoint> destinations() override;
  void connectSource(MIDIEndpointRef source) override;
  void disconnectSource(MIDIEndpointRef source) override;
  bool send(MIDIEndpointRef destination, const MIDIPacketList& packets) override;
  void flush(MIDIEndpointRef destination) override;
  std::uint64_t droppedInputWords() const override { return inputQueue_.dropped(); }
  bool isDrained() const override;

  // The loop thread: the graph as it is now, with our node; endpoints that went away forget their references,
  // and a change of MIDI ports or of their links is a notification.
  void graphChanged(const std::shared_ptr<const PipeWireGraphSnapshot>& graph, std::uint32_t ourNode);
  // The loop thread: the server is gone; nothing is listed or sent any more.
  void serverGone();
  // Audio thread: moves this cycle's input to the receive queue and writes the output that falls due.
  void process(const AudioCycle& cycle) noexcept;

private:
  using Port = PipeWireGraphSnapshot::Port;

  std::vector<MIDIEndpoint> endpoints(bool output);
  // The global id of the port a reference names; none when it is gone.
  std::optional<std::uint32_t> portOf(MIDIEndpointRef ref) const;
  std::optional<std::uint32_t> ownPort(const char* name) const;
  PipeWireMIDIOutput* outputFor(MIDIEndpointRef destination, std::uint32_t port);
  void readInput(const AudioCycle& cycle) noexcept;
  // The loop thread.
  static void inputArrived(void* self, std::uint64_t count);
  static void stepWanted(void* self, std::uint64_t count);
  static void stepDue(void* self, std::uint64_t expirations);
  void stepOutputs();

  PipeWireLoop& loop_;
  void* input_;
  std::array<std::unique_ptr<PipeWireMIDIOutput>, outputCount> outputs_;
  spa_source* inputEvent_ = nullptr;
  spa_source* stepEvent_ = nullptr;
  spa_source* stepTimer_ = nullptr;
  std::atomic<bool> alive_{true};
  std::atomic<std::uint64_t> cycles_{0};

  // The graph and the references given to its ports; a port that goes away forgets its reference.
  mutable std::mutex refsMutex_;
  std::shared_ptr<const PipeWireGraphSnapshot> graph_ = std::make_shared<PipeWireGraphSnapshot>();
  std::uint32_t ourNode_ = 0;
  std::map<std::pair<std::uint32_t, std::string>, MIDIEndpointRef> refs_;
  MIDIEndpointRef nextRef_ = 1;
  std::string listed_; // the MIDI ports and links last notified, to tell a change

  std::map<MIDIEndpointRef, std::unique_ptr<PipeWireLink>> sourceLinks_; // under the loop's lock

  std::mutex sendMutex_; // senders, one at a time: which output serves which destination
  MIDIInputQueue inputQueue_;
};

} // namespace zemtrio
