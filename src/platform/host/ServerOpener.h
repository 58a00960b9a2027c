#pragma once

#include "platform/backend/BackendOptions.h"
#include "platform/backend/ServerModule.h"
#include "platform/host/ReconnectingBackend.h"
#include "platform/runtime/Executor.h"

namespace zemtrio {

// Opens the audio server the options ask for, through the server's module (ServerModule), never starting one.
// Automatic: a running jackd, else a running PipeWire natively. Where the JACK library is PipeWire's own (pw-jack,
// or a system that replaces libjack with it) there is no jackd to find: PipeWire is opened natively, and through
// its JACK only when the native module cannot be loaded.
class ServerOpener {
public:
  ServerOpener(Executor& events, BackendOptions options) : events_(events), options_(std::move(options)) {}

  // Any thread but the audio thread; never throws.
  ReconnectingBackend::Opened operator()(bool connectPorts) const;

private:
  struct Module {
    ServerModule::Open open = nullptr;
    bool isPipeWireJack = false;
  };
  static Module load(const char* name, const char* entry);
  std::shared_ptr<Backend> open(const Module& module, bool connectPorts) const;

  Executor& events_;
  BackendOptions options_;
};

} // namespace zemtrio
