#pragma once

#include "platform/midi/MIDIPlatform.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace zemtrio {

// One MIDI platform that stays while the ones behind it change (a JACK server stops, another starts): calls go to
// the current one, its input and notifications come through, and a switch is itself a notification. Endpoint
// references carry the switch they belong to, so a reference of a platform gone is never taken for one of the
// next (they would otherwise start counting from 1 again). Any thread but the audio thread.
class SwitchingMIDIPlatform final : public MIDIPlatform {
public:
  explicit SwitchingMIDIPlatform(Executor& notifications);
  ~SwitchingMIDIPlatform() override;

  // From now on everything goes to `platform` (none: nothing), under new references even when it is the same;
  // the endpoints of the one before are unknown and its input and notifications, even those on their way, are
  // dropped. Waits for a delivery in progress, so never from the receive handler.
  void switchTo(std::shared_ptr<MIDIPlatform> platform);

  std::vector<MIDIEndpoint> sources() override;
  std::vector<MIDIEndpoint> destinations() override;
  void connectSource(MIDIEndpointRef source) override;
  void disconnectSource(MIDIEndpointRef source) override;
  bool send(MIDIEndpointRef destination, const MIDIPacketList& packets) override;
  void flush(MIDIEndpointRef destination) override;
  std::uint64_t droppedInputWords() const override;
  bool isDrained() const override;

private:
  static constexpr unsigned generationShift = 24;
  static constexpr MIDIEndpointRef innerMask = (MIDIEndpointRef{1} << generationShift) - 1;
  // Generations run 1...255 and round again; 0 is before the first switch.
  static constexpr MIDIEndpointRef lastGeneration = ~MIDIEndpointRef{0} >> generationShift;

  struct Current {
    std::shared_ptr<MIDIPlatform> platform;
    MIDIEndpointRef generation = 0;
  };
  // What the platforms behind call: input and notifications reach this platform only while it exists, and only
  // from the platform of the current generation (a handler already taken or a notification already posted by a
  // replaced one still calls).
  struct Relay {
    std::mutex mutex;
    SwitchingMIDIPlatform* target = nullptr;
    MIDIEndpointRef generation = 0;
  };
  Current current() const;
  // The current platform and the reference as it knows it; no platform when the reference is of another.
  std::pair<std::shared_ptr<MIDIPlatform>, MIDIEndpointRef> resolve(MIDIEndpointRef ref) const;
  std::vector<MIDIEndpoint> outer(std::vector<MIDIEndpoint> endpoints, MIDIEndpointRef generation) const;
  void attach(MIDIPlatform& platform, MIDIEndpointRef generation);
  void detach(MIDIPlatform& platform);

  std::shared_ptr<Relay> relay_ = std::make_shared<Relay>();
  std::mutex switching_; // one switch at a time, so that generations are handed out in order
  mutable std::mutex mutex_;
  Current current_;
};

} // namespace zemtrio
