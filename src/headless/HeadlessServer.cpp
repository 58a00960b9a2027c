/*
 * Keeps the capture sources and two lists of joined ports, one made by hand and one by the policy.
 * Every change to these, to the keyboard choice or to the joining switch ends in rejoin, which
 * rebuilds the route's inputs from both lists and hands the route to the device.
 */
#include "headless/HeadlessServer.h"

#include <algorithm>

namespace zemtrio {

namespace {

// An empty wanted list counts as not held, so a source without ports is never named as the
// keyboard's audio.
bool holdsAll(const std::vector<std::string>& ports, const std::vector<std::string>& wanted) {
  return !wanted.empty() && std::ranges::all_of(wanted, [&](const std::string& port) {
    return std::ranges::find(ports, port) != ports.end();
  });
}

} // namespace

HeadlessServer::HeadlessServer(PulledBackend& server, std::string name, std::vector<CaptureSource> sources)
    : server_(server), name_(std::move(name)), sources_(std::move(sources)) {}

void HeadlessServer::setConnectsPorts(bool connects) {
  connectsPorts_ = connects;
  rejoin();
}

void HeadlessServer::setKeyboardAudio(const KeyboardAudioChoice& choice,
                                      const std::optional<KeyboardIdentity>& keyboard) {
  choice_ = choice;
  keyboard_ = keyboard;
  rejoin();
}

void HeadlessServer::addCaptureSource(const CaptureSource& source) {
  sources_.push_back(source);
  rejoin();
}

void HeadlessServer::removeCaptureSource(const std::string& name) {
  const auto gone = std::ranges::find(sources_, name, &CaptureSource::name);
  if (gone == sources_.end()) return;
  const auto itsPort = [&](const std::string& port) {
    return std::ranges::find(gone->ports, port) != gone->ports.end();
  };
  // The test reads the ports through gone, so both lists are filtered before the source is erased.
  std::erase_if(joinedByHand_, itsPort);
  std::erase_if(joinedByUs_, itsPort);
  sources_.erase(gone);
  rejoin();
}

void HeadlessServer::joinByHand(const std::vector<std::string>& ports) {
  joinedByHand_.insert(joinedByHand_.end(), ports.begin(), ports.end());
  rejoin();
}

// Joining, ours are the keyboard's audio alone; not joining, the joins made before stay, as the user's may.
void HeadlessServer::rejoin() {
  const std::optional<CaptureSource> source = KeyboardAudio::sourceFor(choice_, keyboard_, sources_);
  if (connectsPorts_) joinedByUs_ = source ? source->ports : std::vector<std::string>{};
  AudioRoute route = server_.audio().route();
  route.inputs = joinedByHand_;
  for (const std::string& port : joinedByUs_)
    if (std::ranges::find(route.inputs, port) == route.inputs.end()) route.inputs.push_back(port);
  // Every port must be joined: if a source has two and one is joined, the name stays empty.
  route.keyboardAudio = source && holdsAll(route.inputs, source->ports) ? source->name : std::string();
  server_.device.changeRoute(route);
}

} // namespace zemtrio
