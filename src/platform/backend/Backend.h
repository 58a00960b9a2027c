#pragma once

#include "platform/audio/AudioGraph.h"
#include "platform/backend/BackendOptions.h"
#include "platform/backend/CaptureSource.h"
#include "platform/backend/KeyboardAudio.h"
#include "platform/midi/MIDIPlatform.h"
#include "platform/runtime/Executor.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// Where sound and MIDI go: a JACK server, a PipeWire server, or the simulated stand-in when none is running.
class Backend {
public:
  virtual ~Backend() = default;

  virtual AudioGraph& audio() noexcept = 0;
  virtual MIDIPlatform& midi() noexcept = 0;
  // True for the simulated stand-in that runs when no audio server does.
  virtual bool isSimulated() const noexcept = 0;
  // True once the audio server this backend talks to has gone away: nothing of it works any more.
  virtual bool lostItsServer() const noexcept { return false; }
  // The server as a user knows it ("JACK", "PipeWire 0.3.65"); empty for the simulated stand-in.
  virtual std::string serverName() const { return {}; }
  // Whether our ports join the system's: on, our outputs join the default playback device and our inputs the
  // keyboard's audio, now and whenever those change (at every later open of a server too); off makes no more
  // joins and leaves those there, which may be the user's own. Main thread.
  virtual void setConnectsPorts(bool /*connects*/) {}
  // What our inputs can record now. Any thread but the audio thread.
  virtual std::vector<CaptureSource> captureSources() { return {}; }
  // Which source is the keyboard's audio (KeyboardAudio::sourceFor, with the card the server knows for the
  // keyboard's MIDI ports): while the backend joins ports, our inputs are joined to that source alone (joins of
  // its own to another are undone), now and whenever sources come and go. The route names it as the keyboard's
  // audio whenever its ports reach our inputs, joined by us or by the user. Main thread.
  virtual void setKeyboardAudio(const KeyboardAudioChoice& /*choice*/,
                                const std::optional<KeyboardIdentity>& /*keyboard*/) {}
  // The source that would be the keyboard's audio for this choice and keyboard, as setKeyboardAudio finds it (with
  // what the server knows of the keyboard), without joining anything. Any thread but the audio thread.
  virtual std::optional<CaptureSource> keyboardAudioFor(const KeyboardAudioChoice& choice,
                                                        const std::optional<KeyboardIdentity>& keyboard) {
    return KeyboardAudio::sourceFor(choice, keyboard, captureSources());
  }
  // Where the audio graph's notifications go. A backend that changes its graph keeps it on the new graph and
  // raises a reset there, so that the engine rebuilds.
  virtual void setAudioNotificationHandler(AudioGraph::NotificationHandler handler) {
    audio().setNotificationHandler(std::move(handler));
  }
};

} // namespace zemtrio
