#include "platform/host/OpenBackend.h"

#include "platform/host/ReconnectingBackend.h"

namespace zemtrio {

std::shared_ptr<Backend> openBackend(Executor& events, const std::string& serverName) {
  return std::make_shared<ReconnectingBackend>(events, serverName);
}

} // namespace zemtrio
