#pragma once

#include "platform/backend/Backend.h"
#include "platform/backend/BackendOptions.h"
#include "platform/runtime/Executor.h"

#include <memory>
#include <string>

namespace zemtrio {

// The JACK backend lives in a module of its own ("zemtrio-jack", the only library that links JACK), loaded when
// a backend is opened, so that programs that never make a sound never load JACK's libraries.
namespace JackModuleEntry {

inline constexpr const char* moduleName = "zemtrio-jack";
inline constexpr const char* entryName = "zemtrioOpenJackBackend";
// JackBackend::open: the backend of the running server, or nothing when none answers.
using Function = std::shared_ptr<Backend> (*)(Executor& events, const BackendOptions& options);

} // namespace JackModuleEntry

} // namespace zemtrio
