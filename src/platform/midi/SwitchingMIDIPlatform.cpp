/*
 * Forwards calls to the current platform and translates endpoint references on the way: outer()
 * puts the generation in the top 8 bits, resolve() checks and strips it. Input and notifications
 * come back through a relay that the installed handlers share, so it outlives this object if they
 * do. Each call works on its own copy of the platform pointer, which keeps that platform alive
 * until the call returns even if a switch happens meanwhile.
 */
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
  std::lock_guard switching(switching_);
  const Current previous = current();
  // 0 gives 1, 254 gives 255, and 255 gives 255 % 255 + 1 = 1, so 0 does not come back.
  const MIDIEndpointRef generation = previous.generation % lastGeneration + 1;
  {
    // The relay moves on first: from here the previous platform's handlers fail the generation
    // check, before the new platform can be seen or has handlers.
    std::lock_guard lock(relay_->mutex);
    relay_->generation = generation;
  }
  {
    std::lock_guard lock(mutex_);
    current_ = {platform, generation};
  }
  // Detached first, so that a platform switched to again keeps the handlers it is given now.
  if (previous.platform) detach(*previous.platform);
  if (platform) attach(*platform, generation);
  endpointsChanged();
}

void SwitchingMIDIPlatform::attach(MIDIPlatform& platform, MIDIEndpointRef generation) {
  platform.setReceiveHandler([relay = relay_, generation](const MIDIEventList& list) {
    // Held through the whole delivery, which is what makes a switch or the destructor wait for it.
    // The mutex is not recursive, so a receive handler that did either would deadlock.
    std::lock_guard lock(relay->mutex);
    if (relay->target && relay->generation == generation) relay->target->deliver(list);
  });
  platform.setNotificationHandler([relay = relay_, generation] {
    std::lock_guard lock(relay->mutex);
    if (relay->target && relay->generation == generation) relay->target->endpointsChanged();
  });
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
  // In generation 2, 0x02000005 resolves to 5, while 0x01000005 from the switch before is refused.
  if (!now.platform || ref >> generationShift != now.generation) return {nullptr, 0};
  return {now.platform, ref & innerMask};
}

std::vector<MIDIEndpoint> SwitchingMIDIPlatform::outer(std::vector<MIDIEndpoint> endpoints,
                                                       MIDIEndpointRef generation) const {
  // Just the low 24 bits of the platform's own reference are kept, so resolve() gives back the
  // same value only for references that fit in them.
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
  // False as well when the reference is of an earlier switch or there is no platform.
  return platform && platform->send(inner, packets);
}

void SwitchingMIDIPlatform::flush(MIDIEndpointRef destination) {
  if (const auto [platform, inner] = resolve(destination); platform) platform->flush(inner);
}

bool SwitchingMIDIPlatform::isDrained() const {
  const Current now = current();
  // Without a platform there is nothing to wait for, so a program about to close is not held up.
  return !now.platform || now.platform->isDrained();
}

std::uint64_t SwitchingMIDIPlatform::droppedInputWords() const {
  const Current now = current();
  // The count is the current platform's own, so it can fall after a switch.
  return now.platform ? now.platform->droppedInputWords() : 0;
}

} // namespace zemtrio
