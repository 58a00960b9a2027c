#include "LiveSession.h"

#include "Arguments.h"
#include "UsageError.h"

#include "keyboard/DeviceScan.h"

#include "platform/host/OpenBackend.h"
#include "platform/runtime/QueueLabel.h"

#include <future>

namespace zemtrio {

LiveSession::LiveSession(const BackendOptions& options)
    : server(options.server), events(QueueLabel::applicationIdentifier + ".cli-events"),
      backend(openBackend(events, options)) {}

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
  std::string present;
  for (const MIDIDevice& device : devices) present += (present.empty() ? "" : ", ") + device.name;
  throw UsageError("no MIDI device matches '" + name + "' (" + (present.empty() ? "none is present" : present) + ")");
}

bool LiveSession::lostTheServer() const { return backend->isSimulated() || !backend->audio().isRunning(); }

LiveSession::~LiveSession() {
  std::promise<void> drained;
  events.post([&] { drained.set_value(); });
  drained.get_future().wait();
}

} // namespace zemtrio
