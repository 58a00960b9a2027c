#include "platform/midi/SwitchingMIDIPlatform.h"

namespace zemtrio {

SwitchingMIDIPlatform::SwitchingMIDIPlatform(Executor& notifications) : MIDIPlatform(notifications) {
  relay_->target = this;
}

// A delivery running on the receive thread finishes first.
SwitchingMIDIPlatform::~SwitchingMIDIPlatform() {
  {
    std::lock_guard lock(relay_->mutex);
    relay_->target = nullptr;
  }
  if (const Current last = current(); last.platform) detach(*last.platform);
}

void SwitchingMIDIPlatform::switchTo(std::shared_ptr<MIDIPlatform> platform) {
  platform->setReceiveHandler([relay = relay_](const MIDIEventList& list) {
    std::lock_guard lock(relay->mutex);
    if (relay->target) relay->target->deliver(list);
  });
  platform->setNotificationHandler([relay = relay_] {
    std::lock_guard lock(relay->mutex);
    if (relay->target) relay->target->endpointsChanged();
  });
  Current previous;
  {
    std::lock_guard lock(mutex_);
    previous = current_;
    current_ = {std::move(platform), (previous.generation + 1) & (~MIDIEndpointRef{0} >> generationShift)};
  }
  if (previous.platform) detach(*previous.platform);
  endpointsChanged();
}

void SwitchingMIDIPlatform::detach(MIDIPlatform& platform) {
  platform.setReceiveHandler(nullptr);
  platform.setNotificationHandler(nullptr);
}

SwitchingMIDIPlatform::Current SwitchingMIDIPlatform::current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

std::pair<std::shared_ptr<MIDIPlatform>, MIDIEndpointRef> SwitchingMIDIPlatform::resolve(MIDIEndpointRef ref) const {
  const Current now = current();
  if (!now.platform || ref >> generationShift != now.generation) return {nullptr, 0};
  return {now.platform, ref & innerMask};
}

std::vector<MIDIEndpoint> SwitchingMIDIPlatform::outer(std::vector<MIDIEndpoint> endpoints,
                                                       MIDIEndpointRef generation) const {
  for (MIDIEndpoint& endpoint : endpoints) endpoint.ref = (generation << generationShift) | (endpoint.ref & innerMask);
  return endpoints;
}

std::vector<MIDIEndpoint> SwitchingMIDIPlatform::sources() {
  const Current now = current();
  return now.platform ? outer(now.platform->sources(), now.generation) : std::vector<MIDIEndpoint>{};
}

std::vector<MIDIEndpoint> SwitchingMIDIPlatform::destinations() {
  const Current now = current();
  return now.platform ? outer(now.platform->destinations(), now.generation) : std::vector<MIDIEndpoint>{};
}

void SwitchingMIDIPlatform::connectSource(MIDIEndpointRef source) {
  if (const auto [platform, inner] = resolve(source); platform) platform->connectSource(inner);
}

void SwitchingMIDIPlatform::disconnectSource(MIDIEndpointRef source) {
  if (const auto [platform, inner] = resolve(source); platform) platform->disconnectSource(inner);
}

bool SwitchingMIDIPlatform::send(MIDIEndpointRef destination, const MIDIPacketList& packets) {
  const auto [platform, inner] = resolve(destination);
  return platform && platform->send(inner, packets);
}

void SwitchingMIDIPlatform::flush(MIDIEndpointRef destination) {
  if (const auto [platform, inner] = resolve(destination); platform) platform->flush(inner);
}

std::uint64_t SwitchingMIDIPlatform::droppedInputWords() const {
  const Current now = current();
  return now.platform ? now.platform->droppedInputWords() : 0;
}

} // namespace zemtrio
