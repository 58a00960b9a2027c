// The MIDI service's receive path: decoding an event list from the platform and handing every message on, the
// receive thread's whole work (the count posted to the main thread included). Goal: 100x what a USB keyboard can
// send (a few thousand messages a second at most): 300,000 messages a second.

#include "keyboard/MIDIService.h"
#include "platform/runtime/ManualExecutor.h"
#include "platform/runtime/VirtualClock.h"

#include <benchmark/benchmark.h>

namespace zemtrio {

namespace {

// Delivers what the benchmark gives it; sends nothing.
class ListPlatform final : public MIDIPlatform {
public:
  using MIDIPlatform::MIDIPlatform;

  void receive(const MIDIEventList& list) { deliver(list); }

  std::vector<MIDIEndpoint> sources() override { return {}; }
  std::vector<MIDIEndpoint> destinations() override { return {}; }
  void connectSource(MIDIEndpointRef) override {}
  void disconnectSource(MIDIEndpointRef) override {}
  bool send(MIDIEndpointRef, const MIDIPacketList&) override { return false; }
  void flush(MIDIEndpointRef) override {}
};

// A chord's note-ons and note-offs, one packet each, as the receive thread takes them from the input queue.
MIDIEventList playing(int messages) {
  MIDIEventList list;
  for (int i = 0; i < messages; ++i) {
    const auto note = static_cast<std::uint32_t>(48 + i % 24);
    const std::uint32_t status = i % 2 == 0 ? 0x90 : 0x80;
    list.packets.push_back({static_cast<std::uint64_t>(1'000'000 + i), {0x20000000 | status << 16 | note << 8 | 100}});
  }
  return list;
}

void receiveMessages(benchmark::State& state) {
  VirtualClock clock(100);
  ManualExecutor main(clock);
  ManualExecutor stateQueue(clock);
  ListPlatform platform(main);
  const auto service = MIDIService::make(platform, main, stateQueue, clock);
  std::uint64_t handedOn = 0;
  service->setOnMessage([&](const MIDIMessage&) { ++handedOn; });
  const MIDIEventList list = playing(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    platform.receive(list);
    clock.advance(0);
  }
  if (handedOn != static_cast<std::uint64_t>(state.iterations() * state.range(0))) state.SkipWithError("lost messages");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(receiveMessages)->Arg(1)->Arg(16)->Arg(256);

} // namespace

} // namespace zemtrio
