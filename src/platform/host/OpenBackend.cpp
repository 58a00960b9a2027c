/*
 * Hands callers a ReconnectingBackend, whose constructor has already tried the server once before
 * returning.
 */
#include "platform/host/OpenBackend.h"

#include "platform/host/ReconnectingBackend.h"

namespace zemtrio {

std::shared_ptr<Backend> openBackend(Executor& events, const BackendOptions& options) {
  return std::make_shared<ReconnectingBackend>(events, options);
}

} // namespace zemtrio
