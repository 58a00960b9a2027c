#pragma once

#include "platform/backend/Backend.h"
#include "platform/runtime/Executor.h"

#include <memory>
#include <string>

namespace zemtrio {

// The running audio server (ServerOpener: JACK, else PipeWire, as the options ask; never starting one); otherwise
// the simulated backend on real time, whose route says that no audio server is running, or that the server's
// libraries (or our module of them) could not be loaded. It follows the server: see ReconnectingBackend.
// Notifications, completions and tapped input are delivered on `events`, which must outlive the backend.
std::shared_ptr<Backend> openBackend(Executor& events, const BackendOptions& options = {});

} // namespace zemtrio
