// The looper screen used from the window: a loop recorded from the virtual keyboard with its count-in, overdubbed,
// edited, saved, found again and exported.

#include "AppWindow.h"

#include "platform/TemporaryDirectory.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

namespace zemtrio {

namespace {

using Phase = LooperTransportState::Phase;

bool shows(AppWindow& app, const QString& text) { return app.shownTexts().contains(text); }

// Time passes in small steps until `done` holds, at most `limit` seconds; whether it did.
bool waitFor(AppWindow& app, const std::function<bool()>& done, double limit) {
  // The condition is tested before each step, so no time passes when it already holds, and once
  // more after the last step. It runs many times and must therefore change nothing. A limit of 3
  // allows about 60 steps.
  for (double waited = 0; waited < limit && !done(); waited += 0.05) app.wait(0.05);
  return done();
}

// Returns right after the release, without letting further time pass; a caller that wants a gap
// before the next chord waits for it.
void play(AppWindow& app, const std::vector<int>& notes, double hold) {
  for (int note : notes) app.session().play(0x90, note, 90);
  app.wait(hold);
  for (int note : notes) app.session().play(0x80, note, 0);
}

Phase phase(AppWindow& app) { return app.model().looper().transport().phase; }

// The looper opened, a loop of C then G recorded after the count-in, and playing.
void recordALoop(AppWindow& app) {
  // Ends with the loop playing and unsaved, which the tests that call this build on. The function
  // returns void because the ASSERT_ macros need it.
  app.click("loopButton");
  app.click("loopRecordButton");
  ASSERT_EQ(app.text("looperStatusText"), "Count-in · 4");
  EXPECT_EQ(app.text("looperCentreTitle"), "COUNTING IN") << "the centre follows the take, never says ready";
  // At 120 BPM a beat lasts 0.5 s, so 0.55 s lands just inside the second beat, where the count
  // reads 3. The whole count-in of four beats takes 2 s, within the 3 s allowed below.
  app.wait(0.55);
  EXPECT_EQ(app.text("looperStatusText"), "Count-in · 3");
  ASSERT_TRUE(waitFor(app, [&] { return phase(app) == Phase::armed; }, 3));
  EXPECT_EQ(app.text("looperStatusText"), "Play your first note");
  EXPECT_EQ(app.text("looperCentreTitle"), "LISTENING FOR YOUR FIRST NOTE");
  // The looper is armed but not yet recording: the first note starts the take. Two chords of 0.9 s
  // with 0.1 s after each make 2 s, one bar of 4/4 at 120 BPM.
  play(app, {60, 64, 67}, 0.9);
  EXPECT_EQ(app.text("looperStatusText"), "Recording · 5 min maximum");
  EXPECT_EQ(app.text("looperCentreTitle"), "RECORDING");
  EXPECT_FALSE(shows(app, "READY TO LOOP"));
  app.screenshots("looper-recording");
  app.wait(0.1);
  play(app, {55, 59, 62}, 0.9);
  app.wait(0.1);
  // The same button that started the take ends it. Playback is waited for instead of being
  // expected at the click.
  app.click("loopRecordButton");
  ASSERT_TRUE(waitFor(app, [&] { return phase(app) == Phase::playing; }, 5));
}

} // namespace

TEST(LooperScreenTest, AnEmptyLooperIsReadyAndOffersOnlyWhatCanBeDone) {
  AppWindow app;
  app.click("loopButton");
  EXPECT_TRUE(shows(app, "READY TO LOOP"));
  EXPECT_TRUE(shows(app, "MIDI ONLY"));
  EXPECT_TRUE(shows(app, "Virtual Keyboard"));
  EXPECT_FALSE(app.isShown("overdubButton"));
  const QStringList names = app.accessibleNames();
  EXPECT_TRUE(names.contains("Play loop"));
  EXPECT_TRUE(names.contains("Record loop"));
  // The tempo can be tapped only while there is no loop; the next test finds the same button
  // disabled once one is recorded.
  EXPECT_TRUE(app.item("tapTempo")->isEnabled());
  app.click("meter_3/4");
  EXPECT_EQ(app.model().looper().meter(), MusicalMeter::threeFour);
  app.screenshots("looper-empty");
}

TEST(LooperScreenTest, ALoopIsRecordedOverdubbedEditedSavedFoundAgainAndExported) {
  // Declared outside the inner block, so the folder outlives the first window and still holds the
  // saved loop when the second one opens on it.
  TemporaryDirectory folder;
  HeadlessModel::Options onFolder;
  onFolder.storeFolder = folder.path();
  {
    AppWindow app(AppWindow::laptop, onFolder);
    recordALoop(app);
    ASSERT_TRUE(app.isShown("layer0"));
    EXPECT_TRUE(shows(app, "4/4 · 120 BPM"));
    EXPECT_FALSE(app.item("tapTempo")->isEnabled()) << "the tempo belongs to the loop now";
    // The loop is already playing after the recording, so the button that read "Play loop" on the
    // empty looper now offers to pause.
    EXPECT_TRUE(app.accessibleNames().contains("Pause loop"));
    app.screenshots("looper-a-loop");

    // An overdub from the next boundary, one loop long.
    app.click("overdubButton");
    // The note must wait for this phase, since the click only asks for an overdub and recording
    // starts at the loop's next boundary.
    ASSERT_TRUE(waitFor(app, [&] { return phase(app) == Phase::overdubbing; }, 10));
    EXPECT_EQ(app.text("looperStatusText"), "Recording overdub");
    play(app, {72}, 0.3);
    // The second layer joins the loop only when the overdub is over, so its arrival marks the end
    // of the pass.
    ASSERT_TRUE(waitFor(app, [&] { return app.model().looper().currentLoop()->layers.size() == 2; }, 10));
    ASSERT_TRUE(app.isShown("layer1"));

    // Muted, then quantized in preview and the preview dropped.
    app.click("mute1");
    EXPECT_TRUE(app.model().looper().currentLoop()->layers[1].muted);
    app.click("quantize");
    ASSERT_TRUE(app.isShown("quantizeDialog"));
    EXPECT_TRUE(shows(app, "50% toward 1/16 grid"));
    app.click("strength3");
    EXPECT_TRUE(app.model().looper().quantizationPreview());
    EXPECT_FALSE(app.isShown("quantizeDialog")) << "a strength chosen closes the dialog, and the preview plays";
    // With a preview playing, the same button opens the dialog again, now with the choice to apply
    // the preview or cancel it.
    app.click("quantize");
    ASSERT_TRUE(app.isShown("applyPreview"));
    app.screenshots("looper-quantize-preview");
    app.click("cancelPreview");
    EXPECT_FALSE(app.model().looper().quantizationPreview());
    EXPECT_FALSE(app.isShown("quantizeDialog"));

    // Quantized for good, then undone: the layers come back as played.
    const std::vector<LoopLayer> played = app.model().looper().currentLoop()->layers;
    EXPECT_FALSE(app.isShown("undoQuantization"));
    // The preview comes first here too: choose a strength, open the dialog again, then apply. Only
    // an applied quantization offers the undo, which is hidden before and after.
    app.click("quantize");
    app.click("strength3");
    app.click("quantize");
    app.click("applyPreview");
    EXPECT_FALSE(app.isShown("quantizeDialog"));
    EXPECT_NE(app.model().looper().currentLoop()->layers, played);
    app.screenshots("looper-quantized");
    app.click("undoQuantization");
    EXPECT_EQ(app.model().looper().currentLoop()->layers, played);
    EXPECT_FALSE(app.isShown("undoQuantization"));

    // Saved under a name.
    app.click("saveLoop");
    ASSERT_TRUE(app.isShown("saveLoopDialog"));
    app.item("loopName")->setProperty("text", "Evening");
    app.click("saveLoopConfirm");
    // The save is given half a second to reach the list of saved loops, which is read next.
    app.wait(0.5);
    ASSERT_EQ(app.model().savedLoops().size(), 1U);
    EXPECT_EQ(app.model().savedLoops().front().name, "Evening");

    // Exported: the file is written and offered.
    app.click("exportMIDI");
    app.wait(0.5);
    ASSERT_TRUE(app.isShown("exportSheet"));
    const std::filesystem::path exported = *app.model().exportURL();
    std::ifstream file(exported, std::ios::binary);
    // Filled with zeros so that a file shorter than four bytes compares unequal instead of leaving
    // stray bytes. "MThd" is the chunk name that opens a Standard MIDI File.
    char header[4] = {};
    file.read(header, 4);
    EXPECT_EQ(std::string(header, 4), "MThd");
    app.screenshots("looper-export");
    app.click("exportDone");
    EXPECT_FALSE(app.isShown("exportSheet"));
  }
  // Opened again on the same folder: the loop is in the saved loops.
  AppWindow again(AppWindow::laptop, onFolder);
  again.click("loopButton");
  again.click("savedButton");
  EXPECT_TRUE(shows(again, "Evening"));
  // Two layers, the recorded one and the overdub: the undone quantization left both in place.
  EXPECT_TRUE(shows(again, "120 BPM · 4/4 · 2 layers"));
  again.click("savedLoop0");
  ASSERT_TRUE(again.model().looper().currentLoop());
  EXPECT_EQ(again.model().looper().currentLoop()->name, "Evening");
}

TEST(LooperScreenTest, RecordingOverALoopAsksFirstAndCancelKeepsIt) {
  AppWindow app;
  recordALoop(app);
  // The loop is playing, so this click stops it; recording over it is then tried from idle.
  app.click("loopPlayButton");
  ASSERT_EQ(phase(app), Phase::idle);
  app.click("loopRecordButton");
  ASSERT_TRUE(app.isShown("newLoopDialog"));
  EXPECT_TRUE(shows(app, "Save the current loop first if you want to keep it."));
  app.screenshots("looper-new-loop");
  app.click("keepLoop");
  EXPECT_TRUE(app.model().looper().currentLoop());
  // Cancelling left the loop in place, so the question comes up again. Discarding drops the loop
  // and goes straight into the count-in, with no further click on record.
  app.click("loopRecordButton");
  app.click("discardAndRecord");
  EXPECT_FALSE(app.model().looper().currentLoop());
  EXPECT_EQ(phase(app), Phase::countingIn);
}

// A chord of the timeline offers its detected name for correction; the name saved replaces it in the analysis.
TEST(LooperScreenTest, AChordOfTheTimelineIsCorrectedByName) {
  AppWindow app;
  recordALoop(app);
  // Bound before the correction and read only until it is saved; the check afterwards asks the
  // model again for the segments.
  const std::vector<AnalyzedChordSegment>& segments = app.model().looper().currentLoop()->chordSegments;
  ASSERT_FALSE(segments.empty());
  app.click("segment0");
  ASSERT_TRUE(app.isShown("correctedName"));
  EXPECT_EQ(app.text("correctedName").toStdString(), segments.front().name);
  app.screenshots("looper-correct-chord");
  app.item("correctedName")->setProperty("text", "Am");
  app.click("saveCorrection");
  EXPECT_FALSE(app.isShown("correctedName"));
  EXPECT_EQ(app.model().looper().currentLoop()->chordSegments.front().name, "Am");
  EXPECT_TRUE(app.isShown("segment0"));
  EXPECT_TRUE(app.accessibleNames().contains("Am"));
}

TEST(LooperScreenTest, TheLooperShortcutsRecordAndTapTheTempo) {
  AppWindow app;
  app.click("loopButton");
  // Two taps half a second apart (each key press lets 20 ms pass).
  app.key(Qt::Key_T, Qt::AltModifier);
  // With the 20 ms of the second key press the taps lie 0.48 + 0.02 = 0.50 s apart, and 60 / 0.50
  // = 120 BPM. A change to this wait changes the tempo expected below.
  app.wait(0.48);
  app.key(Qt::Key_T, Qt::AltModifier);
  EXPECT_DOUBLE_EQ(app.model().looper().bpm(), 120);
  app.key(Qt::Key_R, Qt::AltModifier);
  EXPECT_EQ(phase(app), Phase::countingIn);
  // The shortcut toggles: pressed during the count-in, it calls the take off and returns to idle.
  app.key(Qt::Key_R, Qt::AltModifier);
  EXPECT_EQ(phase(app), Phase::idle);
}

// The keyboard's own USB audio offered: the warning about its loop-back comes before anything is recorded, in the
// words for that keyboard.
TEST(LooperScreenTest, TheLoopBackWarningSpeaksOfTheP125OrOfYourKeyboard) {
  struct Case {
    const char* keyboard;
    const char* source;
    QString title;
    std::string screenshot;
  };
  const std::vector<Case> cases{
      {"Yamaha P-125", "P-125 Analog Stereo", "Turn off Yamaha Audio Loop Back", "looper-loopback-p125"},
      {"Roland FP-30X", "FP-30X USB Audio", "Turn off Audio Loop Back on your keyboard", "looper-loopback"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyboard);
    HeadlessModel::Options options;
    // No keyboard is plugged in at the start, so the one the case names, plugged in below, is the
    // one the warning speaks of.
    options.plugKeyboard = false;
    const std::string source = c.source;
    // The source's two ports take its name as prefix, as in "FP-30X USB Audio:capture_FL".
    options.captureSources = {{source, {source + ":capture_FL", source + ":capture_FR"}, std::nullopt}};
    AppWindow app(AppWindow::laptop, options);
    app.session().plug(VirtualMIDIDevice::keyboard(c.keyboard));
    app.click("loopButton");
    app.wait(0.1);
    EXPECT_TRUE(shows(app, "USB AUDIO + MIDI"));
    app.click("loopRecordButton");
    ASSERT_TRUE(app.isShown("loopbackDialog"));
    EXPECT_TRUE(shows(app, c.title));
    // Compares two truths, so it checks both ways: the P-125 case must show these instructions,
    // and the Roland case must not.
    EXPECT_EQ(shows(app, "On the P-125, hold METRONOME and RHYTHM together, then press G5. This prevents the loop "
                         "output and metronome from being recorded again or feeding back."),
              c.title == "Turn off Yamaha Audio Loop Back");
    app.screenshots(c.screenshot);
    // Choosing MIDI only answers the warning and starts the count-in at once; the source label
    // changes from "USB AUDIO + MIDI" with it.
    app.click("midiOnly");
    EXPECT_EQ(phase(app), Phase::countingIn) << "recording goes on with MIDI only";
    EXPECT_TRUE(shows(app, "MIDI ONLY"));
  }
}

} // namespace zemtrio
