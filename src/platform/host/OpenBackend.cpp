#include "platform/host/OpenBackend.h"

#include "platform/jack/JackBackend.h"
#include "platform/sim/SimulatedBackend.h"

namespace zemtrio {

std::shared_ptr<Backend> openBackend(Executor& events, const std::string& serverName) {
  if (std::shared_ptr<Backend> jack = JackBackend::open(events, serverName)) return jack;
  return std::make_shared<SimulatedBackend>(events);
}

} // namespace zemtrio
