#pragma once

#include "platform/AudioGraph.h"
#include "platform/Executor.h"
#include "platform/MIDIPlatform.h"

#include <memory>
#include <string>

// Where sound and MIDI go: a JACK server, or the simulated stand-in when none is running.
class Backend {
public:
  virtual ~Backend() = default;

  virtual AudioGraph& audio() noexcept = 0;
  virtual MIDIPlatform& midi() noexcept = 0;
  // True for the simulated stand-in that runs when no audio server does.
  virtual bool isSimulated() const noexcept = 0;
};

// JACK when a server is running (the default one, or the one named; never starting one); otherwise the
// simulated backend on real time, whose route says that no audio server is running. Notifications, completions
// and tapped input are delivered on `events`, which must outlive the backend.
std::shared_ptr<Backend> openBackend(Executor& events, const std::string& serverName = {});
