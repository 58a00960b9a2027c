#include "LiveSession.h"

#include "platform/host/OpenBackend.h"
#include "platform/runtime/QueueLabel.h"

#include <future>

namespace zemtrio {

LiveSession::LiveSession() : events(QueueLabel::applicationIdentifier + ".cli-events"), backend(openBackend(events)) {}

LiveSession::~LiveSession() {
  std::promise<void> drained;
  events.post([&] { drained.set_value(); });
  drained.get_future().wait();
}

} // namespace zemtrio
