#pragma once

#include "platform/backend/Backend.h"
#include "platform/runtime/SerialQueue.h"

#include <memory>

namespace zemtrio {

// The backend of a live command with the executor it reports on. Whatever was posted there before the end (a
// notification handler using the backend, say) has run before the backend goes.
struct LiveSession {
  static constexpr const char* noServer = "no JACK server is running";

  explicit LiveSession(const BackendOptions& options = {});
  ~LiveSession();
  LiveSession(const LiveSession&) = delete;
  LiveSession& operator=(const LiveSession&) = delete;

  SerialQueue events;
  std::shared_ptr<Backend> backend;
};

} // namespace zemtrio
