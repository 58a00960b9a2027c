#include "LiveSession.h"

#include "platform/host/OpenBackend.h"
#include "platform/runtime/QueueLabel.h"

#include <future>

namespace zemtrio {

LiveSession::LiveSession(const BackendOptions& options)
    : events(QueueLabel::applicationIdentifier + ".cli-events"), backend(openBackend(events, options)) {}

LiveSession::~LiveSession() {
  std::promise<void> drained;
  events.post([&] { drained.set_value(); });
  drained.get_future().wait();
}

} // namespace zemtrio
