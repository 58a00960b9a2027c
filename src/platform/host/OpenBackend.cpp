#include "platform/host/OpenBackend.h"

#include "platform/backend/JackModuleEntry.h"
#include "platform/runtime/SharedModule.h"
#include "platform/sim/SimulatedBackend.h"

#include <stdexcept>

namespace zemtrio {

std::shared_ptr<Backend> openBackend(Executor& events, const std::string& serverName) {
  JackModuleEntry::Function openJack = nullptr;
  try {
    openJack = reinterpret_cast<JackModuleEntry::Function>(
        SharedModule::entry(JackModuleEntry::moduleName, JackModuleEntry::entryName));
  } catch (const std::runtime_error&) {
    return std::make_shared<SimulatedBackend>(events, SimulatedBackend::noJackRouteName);
  }
  if (std::shared_ptr<Backend> jack = openJack(events, serverName)) return jack;
  return std::make_shared<SimulatedBackend>(events);
}

} // namespace zemtrio
