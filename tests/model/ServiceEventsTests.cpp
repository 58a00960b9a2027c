// The services' events alone: start-up's reads and what could not be read, the store held by another Zemtrio, the
// keyboard's messages and connections and the sound's interruptions, the capture sources the settings list, and the
// keyboard's audio told to the backend.

#include "PartTest.h"

#include "model/ServiceEvents.h"

#include "store/StoreFiles.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zemtrio {

namespace {

// The callbacks given to ServiceEvents write what reaches them as text into one list, `heard`, so
// tests can compare both content and order across messages, connections and interruptions.
// Start-up's reads go through `load()`, which counts the arrivals and keeps a copy of the state.
// Keyboard messages arrive only after `events->connect()`, so tests that listen for them must call
// it first.
struct ServiceEventsTest : PartTest {
  AppSettings settings;
  bool showingSettings = false;
  std::vector<std::string> heard;
  // The events work on `settings` itself, not a copy: a test changes it in place and the next
  // telling uses the new values. It must therefore stay declared above this member.
  std::shared_ptr<ServiceEvents> events = ServiceEvents::make(
      environment, services, settings, changed, alert,
      {[this](const MIDIMessage& message) { heard.push_back("message " + std::to_string(message.data1)); },
       [this](const std::optional<MIDIDevice>& device) { heard.push_back(device ? "keyboard" : "no keyboard"); },
       [this] { heard.push_back("interrupted"); }, [this] { return showingSettings; }});

  // Start-up's reads, once all have arrived; how many times they arrived.
  int loads = 0;
  std::optional<StoredState> loaded;
  void load() {
    // Reporting problems is a separate step from loading; it is done here, once the state has
    // arrived and been copied.
    events->load([this](StoredState& state) {
      ++loads;
      loaded = state;
      events->reportLoadProblems(state);
    });
    wait(0.2);
  }
  void play(int status, int note, int velocity) {
    keyboard->play(
        {static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(velocity)});
    // Waiting zero seconds still lets work already queued run, so the message is delivered before
    // this returns.
    wait(0);
  }
  VirtualMIDIDevice& plugAnother(const std::string& name) {
    VirtualMIDIDevice& device = backend.simulatedMIDI().plug(VirtualMIDIDevice::keyboard(name));
    wait(0.1);
    // The reference lets a test unplug this same device later.
    return device;
  }
  static CaptureSource source(const std::string& name) { return {name, {name + ":capture_1"}, std::nullopt, false}; }
};

} // namespace

TEST_F(ServiceEventsTest, StartUpGetsAllThatIsStoredOnceItHasArrivedAndSaysWhatCouldNotBeRead) {
  // The JSON breaks off inside `true`. The temporary stream closes at the end of this statement,
  // so the text is in the file before the load begins.
  std::ofstream(storeFolder.path() / StoreFiles::settingsFile) << "{ \"listenEnabled\": tru";
  load();
  EXPECT_EQ(loads, 1);
  // A file that could not be read still counts as arrived, so the state is complete even with
  // damaged settings.
  ASSERT_TRUE(loaded && loaded->complete());
  EXPECT_TRUE(loaded->progressions->value.empty());
  ASSERT_TRUE(alert.message());
  EXPECT_NE(alert.message()->find("your settings could not be read"), std::string::npos) << *alert.message();
}

TEST_F(ServiceEventsTest, ASecondZemtrioOnTheSameStoreIsToldWhyItCannotSaveAndStillReads) {
  LocalStore other(storeQueue, storeFolder.path());
  // The lock must be taken before `load()`, so the wait lets that finish first.
  other.takeLock(main, [](StoreOutcome) {});
  wait(0.1);
  load();
  EXPECT_EQ(alert.message(), ServiceEvents::alreadyRunning);
  EXPECT_EQ(loads, 1);
}

TEST_F(ServiceEventsTest, TheKeyboardAndTheSoundReachTheModelOnceConnected) {
  startSound();
  play(0x90, 60, 90);
  EXPECT_TRUE(heard.empty()) << "nothing before the services are connected";

  events->connect();
  wait(0.1);
  // Drops whatever connecting itself reported, so the comparison below starts from an empty list.
  heard.clear();
  play(0x90, 60, 90);
  // A note-off is passed on as well; its first data byte is again the note, which gives the second
  // "message 60".
  play(0x80, 60, 0);
  play(0x90, 64, 90);
  EXPECT_EQ(heard, (std::vector<std::string>{"message 60", "message 60", "message 64"})) << "in arrival order";
  heard.clear();
  unplug();
  EXPECT_EQ(heard, std::vector<std::string>{"no keyboard"});
  heard.clear();
  backend.device.beginInterruption();
  wait(0.1);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "interrupted");
}

TEST_F(ServiceEventsTest, TheListenersChangesAreTheModelsAMomentLater) {
  services.listen->enabled = true;
  // The listener is fed directly, without the keyboard. Its change is queued, so the count stays 0
  // until the wait below lets it run.
  services.listen->receive({clock.nowHostTime(), 0x90, 60, 90});
  EXPECT_EQ(changes, 0) << "never from inside the listener's change";
  wait(0);
  EXPECT_GT(changes, 0);
}

TEST_F(ServiceEventsTest, TheSettingsListTheCaptureSourcesAsTheyAreWhileTheyShow) {
  server.addCaptureSource(source("Piano USB Audio"));
  events->listCaptureSources();
  EXPECT_EQ(events->captureSources(), std::vector<CaptureSource>{source("Piano USB Audio")});

  server.addCaptureSource(source("Microphone"));
  plugAnother("Drum Pad");
  EXPECT_EQ(events->captureSources().size(), 1U) << "not listed again while the settings are closed";
  showingSettings = true;
  // Plugging in a device while the settings show is what refreshes the list. It then also finds
  // "Microphone", added earlier, and goes from one source to two.
  plugAnother("Second Piano");
  EXPECT_EQ(events->captureSources().size(), 2U) << "a device that comes lists them again";
}

TEST_F(ServiceEventsTest, TheBackendHearsTheKeyboardsAudioWhenTheChoiceOrTheKeyboardChanged) {
  // Unplugging and plugging in again makes connection changes before the first
  // `tellKeyboardAudio`, to show that these alone tell the backend nothing.
  unplug();
  VirtualMIDIDevice& again = plugAnother(keyboardName);
  EXPECT_FALSE(server.keyboard()) << "nothing told before the first telling";

  settings.keyboardAudio = KeyboardAudioSetting::source;
  settings.keyboardAudioSource = "Piano USB Audio";
  events->tellKeyboardAudio();
  EXPECT_EQ(server.keyboardAudioChoice(), (KeyboardAudioChoice{KeyboardAudioChoice::Mode::source, "Piano USB Audio"}));
  ASSERT_TRUE(server.keyboard());
  EXPECT_EQ(server.keyboard()->name, keyboardName);

  // No second call to `tellKeyboardAudio` is made: after the first one, a keyboard that goes is
  // reported without being asked for.
  backend.simulatedMIDI().unplug(again);
  wait(0.1);
  EXPECT_FALSE(server.keyboard()) << "the keyboard went: told at once";
}

} // namespace zemtrio
