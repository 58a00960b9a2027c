// The settings: stored at once with every change, and told to the services they steer.
#include "model/AppModel.h"

#include "model/KeyboardAudioOptions.h"
#include "model/WhileAlive.h"

namespace zemtrio {

// The change is made on a copy, so the old rules are still there to compare with. Services and the
// store read settings_, so both come after it is set.
void AppModel::updateSettings(const std::function<void(AppSettings&)>& change) {
  AppSettings settings = settings_;
  change(settings);
  const bool rulesChanged = settings.theoryRules() != settings_.theoryRules();
  setSettings(std::move(settings));
  // The numerals depend on the rules, and relabelSteps reads them from settings_.
  if (rulesChanged) relabelSteps();
  applySettingsToServices();
  saveSettings();
}

// Turning listening off also drops what the listener had gathered so far.
void AppModel::applyListenSettings() {
  services_.listen->enabled = settings_.listenEnabled;
  if (!settings_.listenEnabled) services_.listen->resetTransientState();
  services_.listen->keyTonic = effectiveSpellingKey();
  services_.listen->rules = settings_.theoryRules();
}

void AppModel::applySettingsToServices() {
  applyListenSettings();
  looper().setCountInEnabled(settings_.countInEnabled);
  looperWorkspace_->setKeeping(settings_.keepWhatIPlay, settings_.keepMinutes);
  services_.audio->loopAudio().setLatencyFineAdjustmentMilliseconds(
      settings_.effectiveAudioLatencyFineAdjustmentMilliseconds());
  events_->tellKeyboardAudio();
}

void AppModel::selectKeyboardAudio(const KeyboardAudioChoice& choice) {
  updateSettings([&choice](AppSettings& settings) { KeyboardAudioOptions::choose(settings, choice); });
}

void AppModel::setAutoConnectAudioPorts(bool on) {
  // The same value again causes no write and no call to the backend.
  if (settings_.autoConnectAudioPorts == on) return;
  updateSettings([on](AppSettings& settings) { settings.autoConnectAudioPorts = on; });
  // Told here because applySettingsToServices does not pass this setting on.
  environment_.backend.setConnectsPorts(on);
}

// Goes round updateSettings, as only the MIDI service needs to hear of it. No device clears the
// preference, and the id is set before the endpoints are looked up again.
void AppModel::selectMIDIDevice(const std::optional<MIDIDevice>& device) {
  AppSettings settings = settings_;
  settings.preferredMIDIDeviceID = device ? std::optional<std::int32_t>(device->id) : std::nullopt;
  setSettings(std::move(settings));
  services_.midi->setPreferredUniqueID(settings_.preferredMIDIDeviceID);
  services_.midi->refreshEndpoints();
  saveSettings();
}

// A write that fails says so and keeps the settings in use.
void AppModel::saveSettings() {
  services_.store->saveSettings(settings_, environment_.main,
                                whileAlive(weak_from_this(), [](AppModel& model, StoreResult<KeptAside> result) {
                                  // Success is silent; only a result holding an error raises the
                                  // alert.
                                  if (const auto* error = std::get_if<PlatformError>(&result))
                                    model.alert_.show(settingsSaveFailed + error->localizedDescription());
                                }));
}

} // namespace zemtrio
