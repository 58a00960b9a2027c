// The entries of the "zemtrio-jack" module: the only symbols it exports.

#include "platform/backend/ServerModule.h"
#include "platform/jack/JackBackend.h"

#include <jack/jack.h>

#include <cstring>

extern "C" __attribute__((visibility("default"))) std::shared_ptr<zemtrio::Backend>
zemtrioOpenJackBackend(zemtrio::Executor& events, const zemtrio::BackendOptions& options) {
  return zemtrio::JackBackend::open(events, options);
}

// PipeWire's libjack says so in its version: "3.0.0.0 (using PipeWire 0.3.65)".
extern "C" __attribute__((visibility("default"))) bool zemtrioJackIsPipeWire() {
  const char* version = jack_get_version_string();
  return version != nullptr && std::strstr(version, "PipeWire") != nullptr;
}
