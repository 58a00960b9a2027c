// The keyboard's own sound in the looper: only the capture source of the keyboard's own device, or the one the
// user picked, is recorded; with none the looper records MIDI only and asks nothing about loop-back.

#include "Story.h"

#include "model/KeyboardAudioOptions.h"
#include "model/LooperScreen.h"

namespace zemtrio {

namespace {

using Mode = KeyboardAudioChoice::Mode;
using Phase = LooperTransportState::Phase;

// Belongs to none of the keyboards used here, so finding its ports joined automatically would mean
// the wrong source was taken. The left port comes before the right, and the route's inputs are
// compared in that order.
const CaptureSource laptop{
    "Built-in Audio Analog Stereo",
    {"alsa_input.pci-0000_00_1f.3.analog-stereo:capture_FL", "alsa_input.pci-0000_00_1f.3.analog-stereo:capture_FR"},
    std::nullopt};
// The name lacks the maker that the keyboard's name carries, "P-125 Analog Stereo" against "Yamaha
// P-125", so comparing the two for equality would not pair them.
const CaptureSource p125{"P-125 Analog Stereo",
                         {"alsa_input.usb-Yamaha_P-125-00.analog-stereo:capture_FL",
                          "alsa_input.usb-Yamaha_P-125-00.analog-stereo:capture_FR"},
                         std::nullopt};
// Matches no keyboard here, so it is recorded when the user picks it by name and not by the
// automatic choice.
const CaptureSource interface {
  "Scarlett 2i2 USB",
      {"alsa_input.usb-Focusrite_Scarlett_2i2:capture_FL", "alsa_input.usb-Focusrite_Scarlett_2i2:capture_FR"},
      std::nullopt
};
// A second keyboard with its own source, so that changing keyboards can be told apart from keeping
// the first one's ports.
const CaptureSource fp30x{"FP-30X USB Audio",
                          {"alsa_input.usb-Roland_FP-30X:capture_FL", "alsa_input.usb-Roland_FP-30X:capture_FR"},
                          std::nullopt};

// A desktop whose server lists the laptop's microphone, a P-125's USB audio, an audio interface and an FP-30X's
// USB audio, with the keyboard `keyboard` plugged in.
struct KeyboardAudioStory : Story {
  // The desktop and its sources exist before the keyboard is plugged in, so the automatic choice
  // has them all to choose from when it appears.
  explicit KeyboardAudioStory(const std::string& keyboard) : Story(desktop()) {
    session.plug(VirtualMIDIDevice::keyboard(keyboard));
  }

  // Static because its result is passed to the Story base, before this object's own part has been
  // constructed.
  static HeadlessModel::Options desktop() {
    HeadlessModel::Options options;
    // The keyboard under test has to be the one present, so the story's usual one is left out.
    options.plugKeyboard = false;
    options.serverName = "PipeWire 0.3.65";
    // The order matters: the settings are expected to list the sources as they are given here.
    options.captureSources = {laptop, p125, interface, fp30x};
    return options;
  }

  // What the looper believes it can record. The tests compare it with the route, which is what the
  // backend has really joined, because the two can differ.
  const LoopAudioCapture& loopAudio() { return model().audio().loopAudio(); }
  AudioRoute route() { return session.backend().audio().route(); }
  // The looper opened, its audio prepared and the route's news heard.
  void openLooper() {
    // The looper learns of the route after some time has passed, so a check made straight after
    // opening could read the old state.
    model().openLooper();
    wait(0.1);
  }
};

} // namespace

TEST(KeyboardAudio, AutomaticRecordsTheKeyboardsOwnUSBAudioAndAsksAboutItsLoopBack) {
  KeyboardAudioStory story("Yamaha P-125");
  // Asserted because the next line dereferences the optional keyboard.
  ASSERT_TRUE(story.session.server().keyboard());
  EXPECT_EQ(story.session.server().keyboard()->name, "Yamaha P-125") << "the backend knows the keyboard";
  EXPECT_EQ(story.session.server().keyboardAudioChoice().mode, Mode::automatic);
  story.openLooper();

  EXPECT_EQ(story.route().inputs, p125.ports) << "our inputs join the keyboard's own source, not the microphone";
  EXPECT_EQ(story.route().keyboardAudio, p125.name);
  EXPECT_TRUE(story.loopAudio().hasUSBAudioInput());
  // Two ports, left and right, are described as stereo.
  EXPECT_EQ(story.loopAudio().audioInputDescription(), "P-125 Analog Stereo · stereo");

  LooperScreen screen(story.model());
  // Tapping record puts the question first instead of starting a take, because an input that
  // carries the keyboard's sound is joined.
  screen.recordTapped();
  EXPECT_TRUE(screen.showingLoopbackConfirmation) << "the keyboard's loop-back is asked about first";
  EXPECT_EQ(screen.loopbackWarning().title, "Turn off Yamaha Audio Loop Back");
  EXPECT_EQ(screen.loopbackWarning().message,
            "On the P-125, hold METRONOME and RHYTHM together, then press G5. This prevents the loop output and "
            "metronome from being recorded again or feeding back.");
}

// Goes from no matching source, to a pick by name, to a restart, and back to automatic. Each stage
// relies on the one before it.
TEST(KeyboardAudio, ASourcePickedByNameIsRecordedForAKeyboardWithoutItsOwnAndIsRemembered) {
  KeyboardAudioStory story("Arturia KeyStep 37");
  story.openLooper();
  EXPECT_FALSE(story.loopAudio().hasUSBAudioInput()) << "no source belongs to the KeyStep: MIDI only";
  EXPECT_EQ(story.loopAudio().audioInputDescription(), "MIDI only");
  EXPECT_TRUE(story.route().inputs.empty());

  // The choice is kept as two settings, the mode and the source's name, and both are checked
  // because the name alone would not say that it is in use.
  story.model().selectKeyboardAudio({Mode::source, interface.name});
  story.wait(0.1);
  EXPECT_EQ(story.model().settings().keyboardAudio, KeyboardAudioSetting::source);
  EXPECT_EQ(story.model().settings().keyboardAudioSource, interface.name);
  EXPECT_EQ(story.route().inputs, interface.ports);
  EXPECT_TRUE(story.loopAudio().hasUSBAudioInput());
  LooperScreen screen(story.model());
  screen.recordTapped();
  EXPECT_TRUE(screen.showingLoopbackConfirmation);
  // The general wording follows the keyboard, a KeyStep, although the sound comes from the picked
  // interface.
  EXPECT_EQ(screen.loopbackWarning().title, "Turn off Audio Loop Back on your keyboard");
  EXPECT_EQ(screen.loopbackWarning().message,
            "If your keyboard sends its own sound back over USB (Audio Loop Back), turn that off. This prevents the "
            "loop output and metronome from being recorded again or feeding back.");

  // Time passes before the restart so that the changed settings are stored and can be loaded
  // again.
  story.wait(0.2);
  story.restart();
  EXPECT_EQ(story.model().keyboardAudioChoice(), (KeyboardAudioChoice{Mode::source, interface.name}));
  EXPECT_EQ(story.session.server().keyboardAudioChoice(), story.model().keyboardAudioChoice())
      << "told to the backend as the settings load";

  // An empty choice means automatic. The stored mode was a named source until here, so the cleared
  // name is a real change.
  story.model().selectKeyboardAudio({});
  EXPECT_EQ(story.model().settings().keyboardAudio, KeyboardAudioSetting::automatic);
  EXPECT_EQ(story.model().settings().keyboardAudioSource, "") << "automatic keeps no source's name";
}

TEST(KeyboardAudio, NoneRecordsMIDIOnlyWithoutTheLoopBackWarningAndTheLoopStaysMIDI) {
  KeyboardAudioStory story("Yamaha P-125");
  // Chosen while the P-125 and its source are both present, so the empty inputs below are due to
  // the choice and not to a missing source.
  story.model().selectKeyboardAudio({Mode::none, {}});
  story.openLooper();
  EXPECT_TRUE(story.route().inputs.empty()) << "our inputs are left unjoined";
  EXPECT_FALSE(story.loopAudio().hasUSBAudioInput());

  LooperScreen screen(story.model());
  screen.recordTapped();
  EXPECT_FALSE(screen.showingLoopbackConfirmation);
  // With no audio input joined there is nothing to confirm, so the same tap goes straight to the
  // count-in. The take is then awaited for up to 3 s until it is armed.
  EXPECT_EQ(story.looperPhase(), Phase::countingIn) << "the take starts at once";
  EXPECT_TRUE(story.waitUntil([&] { return story.looperPhase() == Phase::armed; }, 3));
  const SavedLoop loop = story.playCThenAmAndStop();
  // Accepts either no stem record or an empty one, since both mean that no audio was kept.
  EXPECT_FALSE(loop.audioStems && !loop.audioStems->empty()) << "no stem is made";
  EXPECT_EQ(loop.effectivePlaybackSource(), LoopPlaybackSource::midi);
}

TEST(KeyboardAudio, TheAutomaticChoiceFollowsTheKeyboard) {
  KeyboardAudioStory story("Yamaha P-125");
  // The source is joined as soon as the keyboard is known, before the looper has been opened.
  story.wait(0.1);
  EXPECT_EQ(story.route().keyboardAudio, p125.name);

  // The first keyboard is not unplugged beforehand. The backend takes the newly plugged one as its
  // keyboard, and the inputs move from the P-125's ports to the FP-30X's.
  story.session.plug(VirtualMIDIDevice::keyboard("Roland FP-30X"));
  story.wait(0.1);
  ASSERT_TRUE(story.session.server().keyboard());
  EXPECT_EQ(story.session.server().keyboard()->name, "Roland FP-30X");
  EXPECT_EQ(story.route().inputs, fp30x.ports) << "the P-125's source is let go";
  EXPECT_EQ(story.route().keyboardAudio, fp30x.name);
  story.openLooper();
  EXPECT_TRUE(story.loopAudio().hasUSBAudioInput());
  EXPECT_EQ(LooperScreen(story.model()).loopbackWarning().title, "Turn off Audio Loop Back on your keyboard");

  // The FP-30X's source is still listed by the server, so the inputs empty because the keyboard
  // has gone.
  story.session.unplug();
  story.wait(0.1);
  EXPECT_FALSE(story.session.server().keyboard()) << "no keyboard, no keyboard's audio";
  EXPECT_TRUE(story.route().inputs.empty());
}

TEST(KeyboardAudio, NotConnectingJoinsNothingButTheUsersOwnJoinOfTheKeyboardsSourceCounts) {
  KeyboardAudioStory story("Yamaha P-125");
  // The P-125's ports must be joined before connecting is turned off, or there would be no earlier
  // join left for the new keyboard to find.
  story.wait(0.1);
  story.model().setAutoConnectAudioPorts(false);
  story.session.plug(VirtualMIDIDevice::keyboard("Roland FP-30X"));
  story.openLooper();
  EXPECT_EQ(story.route().inputs, p125.ports) << "the joins made before are left there";
  // Having inputs joined is not enough: the joined source must belong to the present keyboard. The
  // route holds the P-125's ports while the keyboard is an FP-30X.
  EXPECT_FALSE(story.loopAudio().hasUSBAudioInput()) << "the P-125's sound is not the FP-30X's";

  story.session.server().joinByHand(laptop.ports);
  story.wait(0.1);
  EXPECT_FALSE(story.loopAudio().hasUSBAudioInput()) << "a microphone joined by hand is not the keyboard";
  // Joins by hand work with automatic connecting off. The FP-30X's ports are recognised as its
  // own, so recording audio becomes possible without turning the setting back on.
  story.session.server().joinByHand(fp30x.ports);
  story.wait(0.1);
  EXPECT_EQ(story.route().keyboardAudio, fp30x.name);
  EXPECT_TRUE(story.loopAudio().hasUSBAudioInput());
  EXPECT_EQ(story.loopAudio().audioInputDescription(), "FP-30X USB Audio · stereo");
}

TEST(KeyboardAudio, TheSettingsListTheSourcesAndNameTheServer) {
  KeyboardAudioStory story("Arturia KeyStep 37");
  // Taken away first, so that adding it later gives the open settings something new to show.
  story.session.server().removeCaptureSource(fp30x.name);
  EXPECT_EQ(story.model().audioServer(), "PipeWire 0.3.65");
  story.model().setPresentedSheet(PresentedSheet::settings);
  EXPECT_EQ(story.model().captureSources(), (std::vector<CaptureSource>{laptop, p125, interface}))
      << "listed as the settings open";

  story.session.server().addCaptureSource(fp30x);
  // Plugging in the keyboard after its source has been added is the device change that brings the
  // list up to date.
  story.session.plug(VirtualMIDIDevice::keyboard("Roland FP-30X"));
  story.wait(0.1);
  EXPECT_EQ(story.model().captureSources(), (std::vector<CaptureSource>{laptop, p125, interface, fp30x}))
      << "listed again when the devices change";
}

TEST(KeyboardAudio, ThePickerOffersAutomaticNoneAndEverySourceAndKeepsAnAbsentPick) {
  struct Case {
    const char* what;
    KeyboardAudioChoice chosen;
    std::vector<std::string> labels;
    std::size_t selected;
  };
  // The audio interface is left out on purpose, so that picking it stands for a source that has
  // gone.
  const std::vector<CaptureSource> sources{laptop, p125};
  // Automatic is at 0, None at 1 and the sources start at 2, so the second source is at 3. A pick
  // that is absent is added after them, here at 4, and stays selected.
  const std::vector<Case> cases{
      {"automatic", {}, {"Automatic", "None", laptop.name, p125.name}, 0},
      {"none", {Mode::none, {}}, {"Automatic", "None", laptop.name, p125.name}, 1},
      {"a source present", {Mode::source, p125.name}, {"Automatic", "None", laptop.name, p125.name}, 3},
      {"a source gone",
       {Mode::source, interface.name},
       {"Automatic", "None", laptop.name, p125.name, "Scarlett 2i2 USB (not connected)"},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KeyboardAudioOptions options = KeyboardAudioOptions::of(c.chosen, sources);
    EXPECT_EQ(options.labels, c.labels);
    EXPECT_EQ(options.selected, c.selected);
    // Labels and choices are parallel lists, so their sizes must agree before the selected index
    // is used on the choices.
    ASSERT_EQ(options.choices.size(), options.labels.size());
    EXPECT_EQ(options.choices[options.selected], c.chosen);
  }
  // With no sources the two fixed entries remain, so the picker still has something to select.
  EXPECT_EQ(KeyboardAudioOptions::of({}, {}).labels, (std::vector<std::string>{"Automatic", "None"}));
}

TEST(KeyboardAudio, TheLoopBackWarningNamesTheP125OnlyForAP125) {
  struct Case {
    std::optional<std::string> keyboard;
    const char* title;
  };
  // The model decides, not the maker: "P-125 MIDI 1" gets the specific title without "Yamaha", and
  // "Yamaha P-225" does not. Letter case is ignored.
  const std::vector<Case> cases{
      {"Yamaha P-125", LoopbackWarning::yamahaTitle},          {"P-125 MIDI 1", LoopbackWarning::yamahaTitle},
      {"Yamaha P-225", LoopbackWarning::anyKeyboardTitle},     {"yamaha p-125", LoopbackWarning::yamahaTitle},
      {"Virtual Keyboard", LoopbackWarning::anyKeyboardTitle}, {std::nullopt, LoopbackWarning::anyKeyboardTitle},
  };
  for (const Case& c : cases) {
    const std::optional<MIDIDevice> device =
        c.keyboard ? std::optional(MIDIDevice{1, *c.keyboard, 1, 2}) : std::nullopt;
    const LoopbackWarning warning = LoopbackWarning::forKeyboard(device);
    EXPECT_EQ(warning.title, c.title) << c.keyboard.value_or("no keyboard");
    // Compares two truth values, so it fails both when the specific title lacks the P-125's
    // instructions and when the general one mentions that model.
    EXPECT_EQ(warning.message.find("P-125") != std::string::npos, warning.title == LoopbackWarning::yamahaTitle);
  }
}

} // namespace zemtrio
