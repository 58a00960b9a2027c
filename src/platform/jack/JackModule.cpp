// The entry of the "zemtrio-jack" module: the one symbol it exports.

#include "platform/backend/JackModuleEntry.h"
#include "platform/jack/JackBackend.h"

extern "C" __attribute__((visibility("default"))) std::shared_ptr<zemtrio::Backend>
zemtrioOpenJackBackend(zemtrio::Executor& events, const zemtrio::BackendOptions& options) {
  return zemtrio::JackBackend::open(events, options);
}
