#pragma once

#include "model/AppEnvironment.h"
#include "model/ErrorAlert.h"
#include "model/ModelServices.h"
#include "model/StoredState.h"

#include "keyboard/MIDIDevice.h"
#include "loops/SavedLoop.h"
#include "midi/MIDIMessage.h"
#include "platform/backend/CaptureSource.h"
#include "platform/backend/KeyboardAudio.h"
#include "platform/runtime/ChangeSignal.h"
#include "store/AppSettings.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zemtrio {

// The services as the model hears them: the store's lock and what start-up reads (and what could not be read), the
// keyboard's messages and connections, the sound's interruptions, and the routes (the audio server, the capture
// sources the settings list, the keyboard's audio told to the backend). The listener's and the engine's changes are
// announced as the model's, a moment later, never from inside the other object's change.
//
// Threads: the main executor for the calls, the handlers and the announcements; the MIDI service hands messages
// over from its receive thread. Made with make(); what the services call holds the part weakly.
class ServiceEvents : public std::enable_shared_from_this<ServiceEvents> {
public:
  static constexpr const char* settingsSaveFailed = "Saving settings failed: ";
  static constexpr const char* alreadyRunning =
      "Zemtrio is already running. Your work is kept by the Zemtrio that is open; close it to use this one.";

  // What the model does with the events, on the main executor.
  struct Handlers {
    // One message of the keyboard, in arrival order.
    std::function<void(const MIDIMessage&)> message;
    // The keyboard connected now; none when it went.
    std::function<void(const std::optional<MIDIDevice>&)> keyboardChanged;
    // The sound was interrupted (the server went, the route changed, the engine was reset).
    std::function<void()> interrupted;
    // Whether the settings are shown: they list the capture sources as they are.
    std::function<bool()> showingSettings;
  };

  // `settings` are the model's, read whenever the keyboard's audio is told; they must outlive the part.
  static std::shared_ptr<ServiceEvents> make(const AppEnvironment& environment, ModelServices& services,
                                             const AppSettings& settings, ChangeSignal& changed, ErrorAlert& alert,
                                             Handlers handlers);
  ServiceEvents(const ServiceEvents&) = delete;
  ServiceEvents& operator=(const ServiceEvents&) = delete;

  // ----- Start-up -----
  // Takes the store's lock, drops the recordings a crash left unfinished when it has it, and reads the stored
  // state; `loaded` gets all of it once it has arrived. A second Zemtrio on the same store would write behind this
  // one's back: it keeps reading, and says why it cannot save.
  void load(std::function<void(StoredState& state)> loaded);
  // What could not be read whole, told in the alert.
  void reportLoadProblems(const StoredState& state);
  // Audio that no saved loop names is moved aside, never deleted, and the user is told where it went; then `done`.
  void setAsideUnclaimedAudio(const std::vector<SavedLoop>& loops, std::function<void()> done);
  // From now on the keyboard's messages and connections and the sound's interruptions reach the handlers; the
  // keyboard the settings prefer is looked for.
  void connect();

  // ----- Routes -----
  // The audio server in use as a user knows it ("PipeWire 0.3.65", "JACK"), else why none runs (the route).
  std::string audioServer() const;
  // The backend hears the keyboard-audio choice and the keyboard it is for, whenever either changed since it was
  // told last; from the first call on, a change of the keyboard tells it again.
  void tellKeyboardAudio();
  // What our inputs can record, as the backend listed it when the settings opened, or when the audio route or the
  // MIDI devices changed while they were open.
  const std::vector<CaptureSource>& captureSources() const noexcept { return captureSources_; }
  void listCaptureSources();

private:
  ServiceEvents(const AppEnvironment& environment, ModelServices& services, const AppSettings& settings,
                ChangeSignal& changed, ErrorAlert& alert, Handlers handlers);

  void subscribe();
  void takeStoreLock(std::function<void(bool locked)> done);
  void midiServiceChanged();
  void tellAboutUnclaimedAudio(const StoreResult<std::vector<std::filesystem::path>>& moved);

  const AppEnvironment& environment_;
  ModelServices& services_;
  const AppSettings& settings_;
  ChangeSignal& changed_;
  ErrorAlert& alert_;
  Handlers handlers_;

  std::vector<CaptureSource> captureSources_;
  // The MIDI devices when the capture sources were last listed.
  std::vector<MIDIDevice> devicesAtSourceListing_;
  // What the backend was told last about the keyboard's audio; none before the first telling.
  struct ToldKeyboardAudio {
    KeyboardAudioChoice choice;
    std::optional<KeyboardIdentity> keyboard;
  };
  std::optional<ToldKeyboardAudio> toldKeyboardAudio_;
  std::vector<ChangeSignal::Subscription> subscriptions_;
};

} // namespace zemtrio
