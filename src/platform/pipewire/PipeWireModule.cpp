// The entry of the "zemtrio-pipewire" module: the one symbol it exports.

#include "platform/backend/ServerModule.h"
#include "platform/pipewire/PipeWireBackend.h"

extern "C" __attribute__((visibility("default"))) std::shared_ptr<zemtrio::Backend>
zemtrioOpenPipeWireBackend(zemtrio::Executor& events, const zemtrio::BackendOptions& options) {
  return zemtrio::PipeWireBackend::open(events, options);
}
