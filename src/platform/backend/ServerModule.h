#pragma once

#include "platform/backend/Backend.h"
#include "platform/backend/BackendOptions.h"
#include "platform/runtime/Executor.h"

#include <memory>

namespace zemtrio {

// Each audio server's backend lives in a module of its own ("zemtrio-jack", "zemtrio-pipewire": the only
// libraries that link the server's), loaded when a backend is opened, so that programs that never make a sound
// never load a server's libraries.
namespace ServerModule {

// The backend of the running server, or nothing when none answers.
using Open = std::shared_ptr<Backend> (*)(Executor& events, const BackendOptions& options);
// Whether the JACK library the module loaded is PipeWire's own (which reaches PipeWire, never a jackd).
using IsPipeWire = bool (*)();

inline constexpr const char* jack = "zemtrio-jack";
inline constexpr const char* openJack = "zemtrioOpenJackBackend";
inline constexpr const char* jackIsPipeWire = "zemtrioJackIsPipeWire";
inline constexpr const char* pipeWire = "zemtrio-pipewire";
inline constexpr const char* openPipeWire = "zemtrioOpenPipeWireBackend";

} // namespace ServerModule

} // namespace zemtrio
