// The four sheets used from the window: the library, the saved progressions, the saved loops and the settings.

#include "AppWindow.h"

#include "loops/SavedLoop.h"
#include "platform/TemporaryDirectory.h"
#include "progression/ProgressionLibrary.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace zemtrio {

namespace {

// Whether the text is shown anywhere in the window.
bool shows(AppWindow& app, const QString& text) { return app.shownTexts().contains(text); }

// A desktop on PipeWire whose capture sources are the laptop's microphone and a P-125's USB audio, with a P-125
// plugged in.
HeadlessModel::Options desktopWithAP125() {
  HeadlessModel::Options options;
  // No keyboard is there at the start; a test using these options plugs its own by name
  // afterwards.
  options.plugKeyboard = false;
  // The settings sheet has to show this string word for word in its audio server row.
  options.serverName = "PipeWire 0.3.65";
  // The order of the sources counts: the picker numbers its options from 0 as Automatic, None,
  // then these. So `keyboardAudioOption2` is the built-in source and 3 would be the P-125;
  // swapping the two entries breaks the test that picks by number.
  options.captureSources = {
      {"Built-in Audio Analog Stereo",
       {"alsa_input.pci-0000_00_1f.3.analog-stereo:capture_FL", "alsa_input.pci-0000_00_1f.3.analog-stereo:capture_FR"},
       std::nullopt},
      {"P-125 Analog Stereo",
       {"alsa_input.usb-Yamaha_P-125-00.analog-stereo:capture_FL",
        "alsa_input.usb-Yamaha_P-125-00.analog-stereo:capture_FR"},
       std::nullopt}};
  return options;
}

} // namespace

TEST(SheetsTest, TheLibraryListsMajorThenMinorAndAppliesATemplate) {
  AppWindow app;
  app.click("libraryButton");
  ASSERT_EQ(app.text("sheetTitle"), "Library");
  EXPECT_TRUE(shows(app, "Major"));
  EXPECT_TRUE(shows(app, "Minor"));
  EXPECT_TRUE(shows(app, "Axis (pop)"));
  app.screenshots("sheet-library");
  // One click has to do both things, apply the template and close the sheet; `sheetDone` is not
  // clicked here.
  app.click("template_axis");
  EXPECT_FALSE(app.isShown("sheet"));
  EXPECT_EQ(app.model().progression().size(), 4U);
}

// A template over a progression, then Clear: each offers Undo, which brings back what was replaced.
TEST(SheetsTest, ATemplateOrClearOverAProgressionCanBeUndone) {
  AppWindow app;
  app.click("libraryButton");
  app.click("template_axis");
  EXPECT_FALSE(app.isShown("undoReplacementBar")) << "nothing was replaced";
  // A copy, not a reference: the model's progression is replaced and cleared below, and both undos
  // are compared with the steps as they stood at this moment.
  const std::vector<ProgressionStep> axis = app.model().progression();
  app.click("libraryButton");
  app.click("template_andalusian");
  ASSERT_TRUE(app.isShown("undoReplacementBar"));
  EXPECT_TRUE(shows(app, "Progression replaced by the template"));
  app.screenshots("undo-template");
  app.click("undoReplacement");
  EXPECT_EQ(app.model().progression(), axis);
  EXPECT_FALSE(app.isShown("undoReplacementBar"));

  // The undo above brought the four steps back, so the shortcut has something to clear and the
  // same copy serves for the second comparison.
  app.key(Qt::Key_Backspace, Qt::ControlModifier);
  ASSERT_TRUE(app.model().progression().empty());
  ASSERT_TRUE(app.isShown("undoReplacementBar"));
  EXPECT_TRUE(shows(app, "Progression cleared"));
  app.click("undoReplacement");
  EXPECT_EQ(app.model().progression(), axis);
}

// Walks the sheet from empty to loaded: with no progression it offers no name field, with one it
// can save, and a click on the entry loads it and closes the sheet.
TEST(SheetsTest, SavingAProgressionWithoutANameStoresItUntitledAndLoadsBack) {
  AppWindow app;
  app.click("savedButton");
  EXPECT_TRUE(shows(app, "No saved progressions yet."));
  EXPECT_FALSE(app.isShown("progressionName")) << "nothing to save";
  app.click("sheetDone");
  // The template goes straight into the model, with the library sheet left out. The result of
  // `find` is dereferenced unchecked, so the id must be one the library holds.
  app.model().applyTemplate(*ProgressionLibrary::find("axis"));
  app.click("savedButton");
  // The name field is left untouched, so the stored name has to come from the fallback.
  app.click("saveProgression");
  ASSERT_EQ(app.model().savedProgressions().size(), 1U);
  EXPECT_EQ(app.model().savedProgressions().front().name, "Untitled progression");
  EXPECT_TRUE(shows(app, "C · G · Am · F"));
  app.screenshots("sheet-saved-progressions");
  // Emptied first, so that the four steps counted below can only have come from the saved entry.
  app.model().clearProgression();
  app.click("savedProgression0");
  EXPECT_EQ(app.model().progression().size(), 4U);
  EXPECT_FALSE(app.isShown("sheet"));
}

// A loop of one layer, played on the keyboard and saved under `name`.
void recordAndSave(AppWindow& app, const std::string& name) {
  // With the count-in on, a bar would pass before recording: four beats at 120 BPM are 2 s, and
  // the notes struck at 0.1 s would fall inside it.
  app.model().updateSettings([](AppSettings& settings) { settings.countInEnabled = false; });
  // The record button is tapped once and never again, so the recording has to end by itself. The
  // loop is looked for 0.1 + 1 + 3 = 4.1 s after the tap.
  app.model().looper().setRecordingLength(2.0);
  app.model().looper().recordTapped();
  app.wait(0.1);
  // Status 0x90 is a note-on and 0x80 a note-off, both on the first MIDI channel. The C major
  // triad is held for 1 s, and the same three notes must be released for the chord to end.
  for (int note : {60, 64, 67}) app.session().play(0x90, note, 90);
  app.wait(1);
  for (int note : {60, 64, 67}) app.session().play(0x80, note, 0);
  app.wait(3);
  // A fatal assertion needs a function returning void, and it leaves this helper alone: the
  // calling test carries on after it.
  ASSERT_TRUE(app.model().looper().currentLoop());
  app.model().saveCurrentLoop(name);
  app.wait(0.5);
}

TEST(SheetsTest, SavedLoopsShowTheirTempoMeterLayersAndSoundAndOpenInTheLooper) {
  AppWindow app;
  // The shortcut and `savedButton` open the sheet for the current screen: progressions here, loops
  // once `loopButton` has been clicked.
  app.key(Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(shows(app, "No saved progressions yet."));
  app.key(Qt::Key_Escape);
  app.click("loopButton");
  app.click("savedButton");
  ASSERT_EQ(app.text("sheetTitle"), "Loops");
  EXPECT_TRUE(shows(app, "No saved loops"));
  EXPECT_TRUE(shows(app, "Record and save a loop first."));
  app.click("sheetDone");

  recordAndSave(app, "Morning");
  app.click("savedButton");
  EXPECT_TRUE(shows(app, "Morning"));
  EXPECT_TRUE(shows(app, "120 BPM · 4/4 · 1 layer"));
  EXPECT_TRUE(shows(app, "MIDI"));
  app.screenshots("sheet-saved-loops");
  // The sideways drag, 60 to the left with no vertical part, comes before the click on the row's
  // delete button; the wait lets the row settle in between.
  app.drag("savedLoop0", {-60, 0}, 12);
  app.wait(0.3);
  app.click("deleteLoop");
  app.wait(0.5);
  EXPECT_TRUE(app.model().savedLoops().empty());
}

// A saved loop opened over an edit not saved yet: the sheet asks, Cancel keeps the edit, the destructive choice opens
// the saved loop.
TEST(SheetsTest, OpeningASavedLoopOverAnUnsavedOneAsksFirst) {
  AppWindow app;
  app.click("loopButton");
  recordAndSave(app, "Morning");
  // The id is copied out, so it does not depend on the loop object staying unchanged through the
  // edit.
  const Uuid layer = app.model().looper().currentLoop()->layers.at(0).id;
  // Muting the only layer makes the looper's loop differ from the stored one, which is what brings
  // up the question.
  app.model().looper().toggleMute(layer);
  app.wait(0.1);
  app.click("savedButton");
  app.click("savedLoop0");
  ASSERT_TRUE(app.isShown("replaceLoopQuestion"));
  EXPECT_TRUE(shows(app, "Replace the loop in the looper?"));
  EXPECT_TRUE(shows(app, "The loop in the looper is not saved. Opening \u201CMorning\u201D discards it; save it first if you "
                         "want to keep it."));
  app.screenshots("sheet-saved-loops-replace");
  // Cancel closes the question but not the sheet: the row is clicked again below without reopening
  // it.
  app.click("cancelLoadLoop");
  EXPECT_FALSE(app.isShown("replaceLoopQuestion"));
  EXPECT_TRUE(app.model().looper().currentLoop()->layers.at(0).muted) << "the edit is kept";

  app.click("savedLoop0");
  app.click("confirmLoadLoop");
  app.wait(0.3);
  // The layer was saved before it was muted, so an unmuted layer tells the stored loop from the
  // edited one.
  EXPECT_FALSE(app.model().looper().currentLoop()->layers.at(0).muted) << "the saved loop is open";
  EXPECT_FALSE(app.model().loopAwaitingConfirmation());
}

TEST(SheetsTest, EverySettingTakesEffectAndIsStored) {
  // Declared before both windows, so it is destroyed after them and the folder outlasts whatever
  // they do with it.
  TemporaryDirectory folder;
  HeadlessModel::Options onFolder;
  onFolder.storeFolder = folder.path();
  {
    // The inner scope destroys this window before the second opens, so the two never share the
    // folder at the same time.
    AppWindow app(AppWindow::laptop, onFolder);
    app.click("settingsButton");
    ASSERT_EQ(app.text("sheetTitle"), "Settings");
    for (const char* text : {"Listen to external keyboard", "MIDI device", "Status", "MIDI output", "Messages received",
                             "Scale-degree labels", "Strict music theory", "Accidentals", "Tonic", "Mode", "Lock key", "Zemtrio sound",
                             "Playback style", "Solo difficulty", "One-bar count-in", "Connect to system audio", "Audio route",
                             "Recording input", "Audio server", "Keyboard audio",
                             "USB audio alignment", "Progressions", "Loops", "Audio-backed",
                             "Virtual Keyboard connected", "Ready", "0 ms"})
      EXPECT_TRUE(shows(app, text)) << text;
    // This row belongs to the ukulele, and the app starts on the piano.
    EXPECT_FALSE(shows(app, "Ukulele style"));
    app.screenshots("sheet-settings");

    // A switch's object name is `switch_` plus its visible label, so rewording a label means
    // changing it here too. Each switch is clicked once, so the expected value is the opposite of
    // the one it started with.
    app.click("switch_Listen to external keyboard");
    EXPECT_TRUE(app.model().settings().listenEnabled);
    app.click("switch_Scale-degree labels");
    EXPECT_TRUE(app.model().settings().showScaleDegrees);
    app.click("switch_Strict music theory");
    EXPECT_TRUE(app.model().settings().strictTheory);
    app.click("switch_Lock key");
    EXPECT_TRUE(app.model().key().locked);
    app.click("switch_Zemtrio sound");
    EXPECT_FALSE(app.model().settings().soundEnabled);
    app.click("switch_One-bar count-in");
    EXPECT_FALSE(app.model().looper().countInEnabled());
    app.click("switch_Connect to system audio");
    EXPECT_FALSE(app.model().settings().autoConnectAudioPorts);
    QQuickItem* slider = app.item("alignmentSlider");
    ASSERT_NE(slider, nullptr);
    // A click 2 points from the left edge, halfway down, has to give the lowest value exactly:
    // -100, not something near it.
    app.click(slider, {2, slider->height() / 2});
    EXPECT_EQ(app.model().settings().audioLatencyFineAdjustmentMilliseconds, -100);
    EXPECT_EQ(app.text("alignmentText"), "-100 ms");
    app.click("resetAlignment");
    EXPECT_FALSE(app.model().settings().audioLatencyFineAdjustmentMilliseconds);
    EXPECT_EQ(app.text("alignmentText"), "0 ms");
  }
  // The app opened again on the same folder finds them.
  AppWindow again(AppWindow::laptop, onFolder);
  // These values differ from the ones a fresh folder gives, so a window that ignored the stored
  // settings would fail here.
  EXPECT_TRUE(again.model().settings().listenEnabled);
  EXPECT_TRUE(again.model().settings().showScaleDegrees);
  EXPECT_TRUE(again.model().settings().strictTheory);
  EXPECT_FALSE(again.model().settings().soundEnabled);
  EXPECT_FALSE(again.model().looper().countInEnabled());
  EXPECT_FALSE(again.model().settings().autoConnectAudioPorts);
}

TEST(SheetsTest, TheKeyboardAudioPickerListsTheSourcesAndTheServerIsNamed) {
  AppWindow app(AppWindow::laptop, desktopWithAP125());
  app.session().plug(VirtualMIDIDevice::keyboard("Yamaha P-125"));
  app.click("settingsButton");
  EXPECT_EQ(app.item("audioServer")->property("value").toString(), "PipeWire 0.3.65");
  QQuickItem* picker = app.item("choice_Keyboard audio");
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->property("displayText").toString(), "Automatic");

  app.click("choice_Keyboard audio");
  for (const char* option : {"Automatic", "None", "Built-in Audio Analog Stereo", "P-125 Analog Stereo"})
    EXPECT_TRUE(shows(app, option)) << option;
  app.screenshots("sheet-settings-keyboard-audio");
  app.click("keyboardAudioOption2");
  // The choice is stored in two parts, the kind of setting and the source's name; both have to
  // follow the click.
  EXPECT_EQ(app.model().settings().keyboardAudio, KeyboardAudioSetting::source);
  EXPECT_EQ(app.model().settings().keyboardAudioSource, "Built-in Audio Analog Stereo");
  EXPECT_EQ(picker->property("displayText").toString(), "Built-in Audio Analog Stereo");

  app.click("choice_Keyboard audio");
  app.click("keyboardAudioOption1");
  EXPECT_EQ(app.model().settings().keyboardAudio, KeyboardAudioSetting::none);
  EXPECT_EQ(picker->property("displayText").toString(), "None");
}

// A value longer than its drop-down ends in an ellipsis, never cut mid-letter; the list shows it whole.
TEST(SheetsTest, ADropDownElidesALongValueAndListsItWhole) {
  AppWindow app(AppWindow::phone);
  // Switches from the piano to the ukulele, without which the style row is not in the sheet.
  app.model().toggleInstrument();
  app.model().updateSettings([](AppSettings& s) { s.ukuleleStyleSetting = UkuleleStyle::island; });
  app.click("settingsButton");
  QQuickItem* value = app.item("choice_Ukulele style_value");
  ASSERT_NE(value, nullptr);
  // The `text` property holds the whole string even when less is drawn, so the cut has to be read
  // from `truncated` and `elide`.
  EXPECT_EQ(value->property("text").toString(), "Island strum (D-DU-UDU)");
  EXPECT_TRUE(value->property("truncated").toBool()) << "the value is wider than the box at a phone's width";
  EXPECT_EQ(value->property("elide").toInt(), Qt::ElideRight);
  app.click("choice_Ukulele style");
  // Options count from 0, so the island strum is the second in the list.
  QQuickItem* option = app.item("choice_Ukulele style_option1");
  ASSERT_NE(option, nullptr);
  QQuickItem* optionText = option->property("contentItem").value<QQuickItem*>();
  EXPECT_EQ(optionText->property("text").toString(), "Island strum (D-DU-UDU)");
  EXPECT_FALSE(optionText->property("truncated").toBool()) << "the list is as wide as its longest name";
  app.screenshot("sheet-settings-ukulele-style-phone");
}

} // namespace zemtrio
