/*
 * Opens the backend for one command, finds devices and capture sources by name, and drains the
 * event queue before the backend is torn down. The constructor remembers the address of the first
 * audio graph, and the check for a lost server compares against it later.
 */
#include "LiveSession.h"

#include "Arguments.h"
#include "UsageError.h"

#include "keyboard/DeviceScan.h"

#include "platform/host/OpenBackend.h"
#include "platform/runtime/QueueLabel.h"

#include <future>

namespace zemtrio {

namespace {

// The names of what is present, for a refusal: "A, B", or "none is present".
template <typename Things> std::string present(const Things& things) {
  std::string names;
  for (const auto& thing : things) names += (names.empty() ? "" : ", ") + thing.name;
  return names.empty() ? "none is present" : names;
}

} // namespace

// Members initialise in the order the header declares them: openBackend needs the queue and
// firstGraph needs the backend, so the fields must keep that order.
LiveSession::LiveSession(const BackendOptions& options)
    : server(options.server), events(QueueLabel::applicationIdentifier + ".cli-events"),
      backend(openBackend(events, options)), firstGraph(&backend->audio()) {}

std::string LiveSession::noServer() const {
  switch (server) {
  case AudioServer::jack:
    return "no JACK server is running";
  case AudioServer::pipewire:
    return "PipeWire is not running";
  case AudioServer::automatic:
    break;
  }
  return "no audio server is running (start PipeWire or JACK)";
}

MIDIDevice LiveSession::namedDevice(const std::string& name) const {
  MIDIPlatform& midi = backend->midi();
  const std::vector<MIDIDevice> devices = DeviceScan::scan(midi.sources(), midi.destinations(), std::nullopt).devices;
  if (const auto device = findDevice(devices, name)) return *device;
  throw UsageError("no MIDI device matches '" + name + "' (" + present(devices) + ")");
}

CaptureSource LiveSession::namedCaptureSource(const std::string& name) const {
  const std::vector<CaptureSource> sources = backend->captureSources();
  if (const auto source = findCaptureSource(sources, name)) return *source;
  throw UsageError("no capture source matches '" + name + "' (" + present(sources) + ")");
}

bool LiveSession::lostTheServer() const {
  // A different graph address counts as lost even when the new graph is running.
  return backend->isSimulated() || !backend->audio().isRunning() || &backend->audio() != firstGraph;
}

// Must run on a thread other than the queue's, which has to be free to fulfil the promise. The
// lambda refers to that promise on this stack frame, so the wait cannot be dropped.
LiveSession::~LiveSession() {
  std::promise<void> drained;
  events.post([&] { drained.set_value(); });
  drained.get_future().wait();
}

} // namespace zemtrio
