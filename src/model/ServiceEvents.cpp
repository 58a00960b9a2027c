/*
 * Bridges the store, MIDI, audio and listening services to the model. Construction through make()
 * subscribes to service changes and reposts them to the main executor, so listeners run after the
 * service's own change has finished. Start-up goes through load(), which takes the store lock and
 * gathers three asynchronous reads into one StoredState. The handlers for messages, connections
 * and interruptions are installed only by connect(). Callbacks given to services hold this object
 * weakly, so work arriving after its end is dropped.
 */
#include "model/ServiceEvents.h"

#include "model/KeyboardAudioOptions.h"
#include "model/Publish.h"
#include "model/WhileAlive.h"

#include "platform/runtime/Weakly.h"
#include "playback/LoopAudioCapture.h"
#include "store/StoreError.h"

#include <utility>

namespace zemtrio {

namespace {

// What the user is told when a stored file could not be read whole; nothing when it could.
template <typename Value>
std::optional<std::string> loadProblem(const StoreLoad<Value>& load, const std::string& what) {
  // An error outranks damage: when both are set, only the message about the untouched file is
  // given.
  if (load.error) {
    std::string text = what;
    text += " could not be read (";
    text += load.error->localizedDescription();
    text += "). The file is left untouched.";
    return text;
  }
  if (load.damage) {
    std::string text = "Some of ";
    text += what;
    text += " could not be read (";
    text += *load.damage;
    text += "). What could be read is shown, and the file is kept aside before it is next saved.";
    return text;
  }
  return std::nullopt;
}

// Two absent keyboards count as the same and one absent as different, so both a connection and a
// disconnection show as a change. Only name and ports are compared; the identity's third field is
// left out, because tellKeyboardAudio() fills it with nothing.
bool isKeyboard(const std::optional<KeyboardIdentity>& keyboard, const std::optional<MIDIDevice>& device) {
  if (!keyboard || !device) return !keyboard && !device;
  return keyboard->name == device->name && keyboard->ports == device->ports;
}

} // namespace

std::shared_ptr<ServiceEvents> ServiceEvents::make(const AppEnvironment& environment, ModelServices& services,
                                                   const AppSettings& settings, ChangeSignal& changed,
                                                   ErrorAlert& alert, Handlers handlers) {
  // Two steps are needed because weak_from_this() is empty until a shared_ptr owns the object, so
  // subscribe() cannot run in the constructor. Plain new is used since std::make_shared cannot
  // reach a private constructor.
  std::shared_ptr<ServiceEvents> events(
      new ServiceEvents(environment, services, settings, changed, alert, std::move(handlers)));
  events->subscribe();
  return events;
}

ServiceEvents::ServiceEvents(const AppEnvironment& environment, ModelServices& services, const AppSettings& settings,
                             ChangeSignal& changed, ErrorAlert& alert, Handlers handlers)
    : environment_(environment), services_(services), settings_(settings), changed_(changed), alert_(alert),
      handlers_(std::move(handlers)) {}

void ServiceEvents::subscribe() {
  const std::weak_ptr<ServiceEvents> weak = weak_from_this();
  Executor& main = environment_.main;
  // Copied into two subscriptions. It captures the weak pointer and the executor, never this, so
  // the object is looked up again when the posted task runs.
  const auto forward = [&main, weak] {
    main.post(weakly(weak, [](ServiceEvents& events) { events.changed_.emit(); }));
  };
  subscriptions_.push_back(services_.listen->changed().subscribe(forward));
  subscriptions_.push_back(services_.audio->changed().subscribe(forward));
  // A second subscription to the same signal: an audio change can alter what can be recorded, but
  // the sources are listed again only while the settings show them.
  subscriptions_.push_back(services_.audio->changed().subscribe([&main, weak] {
    main.post(weakly(weak, [](ServiceEvents& events) {
      if (events.handlers_.showingSettings()) events.listCaptureSources();
    }));
  }));
  subscriptions_.push_back(services_.midi->changed().subscribe(
      [&main, weak] { main.post(weakly(weak, [](ServiceEvents& events) { events.midiServiceChanged(); })); }));
}

void ServiceEvents::load(std::function<void(StoredState& state)> loaded) {
  // The raw this is used only inside the callback that takeStoreLock() wraps in whileAlive.
  takeStoreLock([this, loaded = std::move(loaded)](bool locked) {
    // Only the holder of the lock may discard: without it, another running Zemtrio may still be
    // writing those captures.
    if (locked) LoopAudioCapture::discardIncompleteCaptures(environment_.temporaryFolder);
    // Shared by the three load callbacks, which may arrive in any order. Each fills its own field
    // and then checks for completeness: after settings and loops nothing happens yet, and
    // progressions, arriving third, calls loaded. A failed read also fills its field, so failure
    // does not hold start-up back. The callbacks are all given the main executor, so the state
    // needs no lock of its own.
    auto state = std::make_shared<StoredState>();
    const auto whenComplete = [state, loaded] {
      if (state->complete()) loaded(*state);
    };
    LocalStore& store = *services_.store;
    Executor& main = environment_.main;
    store.loadSettings(main,
                       whileAlive(weak_from_this(), [state, whenComplete](ServiceEvents&, StoreLoad<AppSettings> load) {
                         state->settings = std::move(load);
                         whenComplete();
                       }));
    store.loadProgressions(
        main, whileAlive(weak_from_this(),
                         [state, whenComplete](ServiceEvents&, StoreLoad<std::vector<SavedProgression>> load) {
                           state->progressions = std::move(load);
                           whenComplete();
                         }));
    store.loadLoops(main, whileAlive(weak_from_this(),
                                     [state, whenComplete](ServiceEvents&, StoreLoad<std::vector<SavedLoop>> load) {
                                       state->loops = std::move(load);
                                       whenComplete();
                                     }));
  });
}

void ServiceEvents::takeStoreLock(std::function<void(bool locked)> done) {
  services_.store->takeLock(
      environment_.main,
      whileAlive(weak_from_this(), [done = std::move(done)](ServiceEvents& events, StoreOutcome outcome) {
        // An empty outcome means the lock was taken. The in-use code is tested first because it
        // has its own text; other failures carry the store's description.
        if (outcome && outcome->code() == StoreError::storeInUseCode)
          events.alert_.show(alreadyRunning);
        else if (outcome)
          events.alert_.show(settingsSaveFailed + outcome->localizedDescription());
        // Called on failure too, with false, so that load() goes on to read without the lock.
        done(!outcome);
      }));
}

void ServiceEvents::reportLoadProblems(const StoredState& state) {
  // Dereferences all three fields, so the state must be complete, as it is when load() hands it
  // over. Up to three alerts can follow, in this order.
  for (const std::optional<std::string>& problem :
       {loadProblem(*state.settings, "your settings"), loadProblem(*state.progressions, "your saved progressions"),
        loadProblem(*state.loops, "your saved loops")})
    if (problem) alert_.show(*problem);
}

void ServiceEvents::setAsideUnclaimedAudio(const std::vector<SavedLoop>& loops, std::function<void()> done) {
  // The loops passed decide what counts as claimed, so audio of a loop missing from the list is
  // moved as well.
  services_.store->cleanupOrphanedAudio(
      loops, environment_.main,
      whileAlive(weak_from_this(),
                 [done = std::move(done)](ServiceEvents& events,
                                          StoreResult<std::vector<std::filesystem::path>> moved) mutable {
                   // done follows whether the move succeeded, failed or found nothing; only the
                   // message depends on the result.
                   events.tellAboutUnclaimedAudio(moved);
                   done();
                 }));
}

void ServiceEvents::tellAboutUnclaimedAudio(const StoreResult<std::vector<std::filesystem::path>>& moved) {
  const auto* entries = std::get_if<std::vector<std::filesystem::path>>(&moved);
  // A failed move and one that moved nothing are both passed over in silence.
  if (entries == nullptr || entries->empty()) return;
  // One entry gives "1 recording that no saved loop names was moved", three give "3 recordings
  // that no saved loop names were moved".
  const std::string count = std::to_string(entries->size());
  alert_.show(
      count +
      (entries->size() == 1 ? " recording that no saved loop names was" : " recordings that no saved loop names were") +
      " moved to Loops/Unclaimed in your Zemtrio folder.");
}

void ServiceEvents::connect() {
  const std::weak_ptr<ServiceEvents> weak = weak_from_this();
  Executor& main = environment_.main;
  MIDIService& midi = *services_.midi;
  // The MIDI service calls this on its receive thread: each message becomes its own task, in arrival order.
  midi.setOnMessage([&main, weak](const MIDIMessage& message) {
    // The message is captured by value, since the reference is only good for the length of the
    // service's call and the task runs later.
    main.post(weakly(weak, [message](ServiceEvents& events) { events.handlers_.message(message); }));
  });
  midi.setOnConnectionChange([&main, weak](const std::optional<MIDIDevice>& device) {
    main.post(weakly(weak, [device](ServiceEvents& events) { events.handlers_.keyboardChanged(device); }));
  });
  // Unlike the two above, this is not posted: the handler runs inside the service's call, so the
  // interruption has to be raised on the main executor.
  services_.audio->setOnInterruption([weak] {
    if (const std::shared_ptr<ServiceEvents> events = weak.lock()) events->handlers_.interrupted();
  });
  // The preference goes in before the refresh that looks for endpoints, and both come after the
  // callbacks are set, so a connection found by this refresh reaches keyboardChanged.
  midi.setPreferredUniqueID(settings_.preferredMIDIDeviceID);
  midi.refreshEndpoints();
}

std::string ServiceEvents::audioServer() const {
  return environment_.backend.isSimulated() ? services_.audio->routeDescription() : environment_.backend.serverName();
}

// The keyboard is the MIDI service's connected device, named with its ports; the server finds its card.
void ServiceEvents::tellKeyboardAudio() {
  const KeyboardAudioChoice choice = KeyboardAudioOptions::chosenIn(settings_);
  const std::optional<MIDIDevice>& device = services_.midi->connectedDevice();
  // Skips the backend when choice and keyboard are as last told. The same choice with the keyboard
  // unplugged differs, and is told again with no keyboard.
  if (toldKeyboardAudio_ && toldKeyboardAudio_->choice == choice && isKeyboard(toldKeyboardAudio_->keyboard, device))
    return;
  ToldKeyboardAudio told{choice, std::nullopt};
  if (device) told.keyboard = KeyboardIdentity{device->name, device->ports, std::nullopt};
  environment_.backend.setKeyboardAudio(told.choice, told.keyboard);
  // Besides serving the comparison above, a filled value lets midiServiceChanged() call here;
  // before the first telling it does not.
  toldKeyboardAudio_ = std::move(told);
}

void ServiceEvents::listCaptureSources() {
  // Kept with every listing, so that midiServiceChanged() can tell a change of devices from other
  // MIDI changes.
  devicesAtSourceListing_ = services_.midi->devices();
  publish(changed_, captureSources_, environment_.backend.captureSources());
}

// Every change of the service, a received message's count too: the keyboard is compared, the sources listed again
// only when the devices changed.
void ServiceEvents::midiServiceChanged() {
  if (toldKeyboardAudio_) tellKeyboardAudio();
  // A received message leaves the device list equal, so it costs a comparison and not a new
  // listing. While the settings are closed the kept list may grow old; opening them needs its own
  // call to listCaptureSources().
  if (handlers_.showingSettings() && services_.midi->devices() != devicesAtSourceListing_) listCaptureSources();
}

} // namespace zemtrio
