#pragma once

#include "platform/backend/Backend.h"
#include "platform/runtime/Executor.h"

#include <memory>
#include <string>

namespace zemtrio {

// JACK when a server is running (the default one, or the one the options name; never starting one); otherwise the
// simulated backend on real time, whose route says that no audio server is running, or that JACK's libraries
// (or our module of them) could not be loaded. It follows the server: see ReconnectingBackend. Notifications, completions
// and tapped input are delivered on `events`, which must outlive the backend.
std::shared_ptr<Backend> openBackend(Executor& events, const BackendOptions& options = {});

} // namespace zemtrio
