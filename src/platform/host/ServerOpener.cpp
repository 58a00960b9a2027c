/*
 * Turns the requested server kind into a live backend, or into a null one with a route name
 * telling which step failed. Each call looks the module entries up again through load, then passes
 * them to open with the stored options. An explicit choice tries its one module, without falling
 * back; otherwise both are loaded before either is opened.
 */
#include "platform/host/ServerOpener.h"

#include "platform/backend/ServerModule.h"
#include "platform/runtime/SharedModule.h"
#include "platform/sim/SimulatedBackend.h"

#include <stdexcept>

namespace zemtrio {

// A module that cannot be loaded (it, or the server's library, is missing) has no `open`.
ServerOpener::Module ServerOpener::load(const char* name, const char* entry) {
  Module module;
  try {
    module.open = reinterpret_cast<ServerModule::Open>(SharedModule::entry(name, entry));
    if (std::string(name) == ServerModule::jack)
      module.isPipeWireJack =
          reinterpret_cast<ServerModule::IsPipeWire>(SharedModule::entry(name, ServerModule::jackIsPipeWire))();
  } catch (const std::runtime_error&) {
    // The second lookup can throw after open was already set, so it is cleared here: a module
    // counts only with all its entries.
    module.open = nullptr;
  }
  return module;
}

std::shared_ptr<Backend> ServerOpener::open(const Module& module, bool connectPorts) const {
  if (module.open == nullptr) return nullptr;
  // A copy, so connectPorts applies to this attempt alone and options_ stays as constructed.
  BackendOptions now = options_;
  now.connectPorts = connectPorts;
  return module.open(events_, now);
}

ReconnectingBackend::Opened ServerOpener::operator()(bool connectPorts) const {
  if (options_.server == AudioServer::jack) {
    const Module jack = load(ServerModule::jack, ServerModule::openJack);
    if (jack.open == nullptr) return {nullptr, SimulatedBackend::noJackRouteName};
    return {open(jack, connectPorts), SimulatedBackend::noJackServerRouteName};
  }
  const Module pipeWire = load(ServerModule::pipeWire, ServerModule::openPipeWire);
  if (options_.server == AudioServer::pipewire) {
    if (pipeWire.open == nullptr) return {nullptr, SimulatedBackend::noPipeWireModuleRouteName};
    return {open(pipeWire, connectPorts), SimulatedBackend::noPipeWireRouteName};
  }
  const Module jack = load(ServerModule::jack, ServerModule::openJack);
  if (jack.open == nullptr && pipeWire.open == nullptr) return {nullptr, SimulatedBackend::noServerModuleRouteName};
  // A JACK module that failed to load also passes this test, as its flag stays false; open then
  // gives null and PipeWire is tried.
  if (!jack.isPipeWireJack)
    if (auto backend = open(jack, connectPorts)) return {std::move(backend), {}};
  if (auto backend = open(pipeWire, connectPorts)) return {std::move(backend), {}};
  if (jack.isPipeWireJack && pipeWire.open == nullptr)
    if (auto backend = open(jack, connectPorts)) return {std::move(backend), {}};
  return {nullptr, SimulatedBackend::routeName};
}

} // namespace zemtrio
