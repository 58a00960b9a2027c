#pragma once

#include "platform/audio/AudioGraph.h"
#include "platform/backend/BackendOptions.h"
#include "platform/midi/MIDIPlatform.h"
#include "platform/runtime/Executor.h"

#include <memory>
#include <string>

namespace zemtrio {

// Where sound and MIDI go: a JACK server, or the simulated stand-in when none is running.
class Backend {
public:
  virtual ~Backend() = default;

  virtual AudioGraph& audio() noexcept = 0;
  virtual MIDIPlatform& midi() noexcept = 0;
  // True for the simulated stand-in that runs when no audio server does.
  virtual bool isSimulated() const noexcept = 0;
  // True once the audio server this backend talks to has gone away: nothing of it works any more.
  virtual bool lostItsServer() const noexcept { return false; }
  // Whether our audio ports join the system's first physical ports: on joins them now (and at every later open of a
  // server); off makes no more joins and leaves those there, which may be the user's own. Main thread.
  virtual void setConnectsPorts(bool /*connects*/) {}
  // Where the audio graph's notifications go. A backend that changes its graph keeps it on the new graph and
  // raises a reset there, so that the engine rebuilds.
  virtual void setAudioNotificationHandler(AudioGraph::NotificationHandler handler) {
    audio().setNotificationHandler(std::move(handler));
  }
};

} // namespace zemtrio
