// A musician at the window: clicking keys, playing the keyboard, using the transport and the shortcuts.

#include "AppWindow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QTest>
#include <QWindow>

#include "playback/NativeAudioEngine.h"
#include "progression/ProgressionLibrary.h"

#include <gtest/gtest.h>

#include <set>

namespace zemtrio {

namespace {

// A failed ASSERT_NE returns from this helper only, so the calling test would run on without a
// progression. The tests below count on "axis" giving four steps in the key of C at 120 BPM. The
// wait passes 20 ms of virtual time, after which the window shows the new steps.
void applyTemplate(AppWindow& app, std::string_view id) {
  const ProgressionTemplate* found = ProgressionLibrary::find(id);
  ASSERT_NE(found, nullptr);
  app.model().applyTemplate(*found);
  app.wait(0.02);
}

// The notes go in as MIDI from the session's virtual keyboard: 0x90 is a note-on, here with
// velocity 90, and 0x80 a note-off. No virtual time passes between the notes of a chord, so they
// sound together for 0.1 s; the 0.15 s of silence afterwards keeps two calls in a row two separate
// chords.
void playChord(AppWindow& app, const std::vector<int>& notes) {
  for (int note : notes) app.session().play(0x90, note, 90);
  app.wait(0.1);
  for (int note : notes) app.session().play(0x80, note, 0);
  app.wait(0.15);
}

} // namespace

TEST(AppWindowTest, ClickingCEAndGNamesTheChordWithItsTones) {
  AppWindow app;
  // Each click presses and releases before the next one, so the three keys add up to a chord only
  // because a tapped key stays selected. The numbers are MIDI notes: 60, 64 and 67 are C4, E4 and
  // G4.
  for (const char* key : {"pianoKey60", "pianoKey64", "pianoKey67"}) app.click(key);
  EXPECT_EQ(app.text("chordName"), "C");
  // The list's contains compares whole entries, so one shown text must read exactly this, in
  // whatever case.
  EXPECT_TRUE(app.shownTexts().contains("maj 3rd", Qt::CaseInsensitive));
  EXPECT_TRUE(app.accessibleNames().contains("Detected chord C"));
  app.screenshot("clicking-c-e-g");
  app.click("confirmButton");
  EXPECT_EQ(app.model().progression().size(), 1U);
  EXPECT_TRUE(app.isShown("step0"));
  app.resize(AppWindow::phone);
  app.screenshot("clicking-c-e-g-then-confirm-phone");
}

// The main screen says where the sound goes and which keyboard is heard, and follows the keyboard coming and going.
TEST(AppWindowTest, TheStatusLineNamesTheSoundsWayAndTheKeyboard) {
  AppWindow app;
  const QString route = app.text("statusRoute");
  EXPECT_TRUE(route.startsWith(HeadlessModel::virtualServerName)) << route.toStdString();
  EXPECT_TRUE(route.endsWith(QString::fromStdString(app.model().audio().routeDescription()))) << route.toStdString();
  EXPECT_EQ(app.text("statusKeyboard"), HeadlessModel::keyboardName);
  app.session().unplug();
  app.wait(0.1);
  EXPECT_EQ(app.text("statusKeyboard"), "No MIDI keyboard");
  app.screenshots("status-no-keyboard");
}

// The transpose control keeps its width as its label turns into "+1 ST": the next click on +1/2 lands where it did.
TEST(AppWindowTest, TransposingMovesNoButtonOfTheTransport) {
  AppWindow app;
  applyTemplate(app, "axis");
  // The position is read before the first transposition and each later one is compared with it, so
  // a shift that builds up over the three steps fails too.
  const qreal up = app.item("transposeUp")->x();
  for (int semitones : {1, 11, -12}) {
    app.model().transposeProgression(semitones);
    app.wait(0.05);
    EXPECT_EQ(app.item("transposeUp")->x(), up) << app.text("transposeButton").toStdString();
  }
}

// On a screen wider than the 88 keys at their size, the keys grow to fill it; narrower, they scroll.
TEST(AppWindowTest, ThePianoFillsAWideWindowAndScrollsInANarrowOne) {
  struct Case {
    QSize size;
    bool scrolls;
  };
  // Each size gets a window of its own, so no scroll position or key width carries over from the
  // size before.
  for (const Case& c : {Case{{2560, 1440}, false}, Case{AppWindow::laptop, true}, Case{AppWindow::phone, true}}) {
    AppWindow app(c.size);
    QQuickItem* viewport = app.item("pianoViewport");
    ASSERT_NE(viewport, nullptr);
    const double content = viewport->property("contentWidth").toDouble();
    EXPECT_GE(content, viewport->width()) << c.size.width() << ": no gap after the last key";
    // Up to one point of excess still counts as filling the view: in a viewport 1000 wide, a
    // content of 1000.5 does not scroll and one of 1002 does.
    EXPECT_EQ(content > viewport->width() + 1, c.scrolls) << c.size.width();
    if (c.size.width() == 2560) app.screenshot("piano-wide-window");
  }
}

// Ctrl+T changes a style the main screen shows nowhere: the window says which, for a few seconds.
TEST(AppWindowTest, CtrlTSaysWhichStyleItChose) {
  AppWindow app;
  app.key(Qt::Key_T, Qt::ControlModifier);
  ASSERT_TRUE(app.isShown("notice"));
  // The expected name is taken from the model after the shortcut, so the test holds whichever
  // style comes next.
  EXPECT_EQ(app.text("noticeText"), "Style: " + QString::fromUtf8(label(app.model().settings().playStyle)));
  app.screenshots("notice-style");
  // Taking the screenshots resizes and redraws the window but passes no virtual time, so this wait
  // alone carries the notice past its end.
  app.wait(ModelNotice::shownSeconds + 0.1);
  EXPECT_FALSE(app.isShown("notice"));
}

TEST(AppWindowTest, AChordPlayedTwiceOnTheKeyboardInProgressionModeAddsAStep) {
  AppWindow app;
  app.click("chordModeButton");
  // A click is aimed at where the item lies at that moment, so the selector gets time to settle
  // before one of its modes is clicked.
  app.wait(0.3);
  app.click("learnMode_progression");
  ASSERT_EQ(app.model().learnMode(), LearnMode::progression);
  playChord(app, {60, 64, 67});
  playChord(app, {60, 64, 67});
  app.wait(0.5);
  ASSERT_TRUE(app.isShown("step0"));
  EXPECT_TRUE(app.shownTexts().contains("I"));
  EXPECT_TRUE(app.isShown("suggestion0"));
  app.screenshots("playing-c-twice-adds-a-step");
}

TEST(AppWindowTest, SpacePlaysTheProgressionAndHighlightsTheStepPlaying) {
  AppWindow app;
  applyTemplate(app, "axis");
  EXPECT_TRUE(app.accessibleNames().contains("Play progression"));
  app.key(Qt::Key_Space);
  EXPECT_TRUE(app.model().isProgressionPlaying());
  app.wait(0.3);
  EXPECT_TRUE(app.item("step0")->property("selected").toBool());
  EXPECT_TRUE(app.accessibleNames().contains("Stop progression"));
  // Since the key press 0.02 + 0.3 + 2.2 = 2.52 s of virtual time have passed, about five beats at
  // 120 BPM, and that must fall within the second step. Reading items and taking screenshots adds
  // nothing to this sum.
  app.wait(2.2);
  EXPECT_FALSE(app.item("step0")->property("selected").toBool());
  EXPECT_TRUE(app.item("step1")->property("selected").toBool());
  app.screenshots("space-plays-the-second-step");
  app.click("playButton");
  EXPECT_FALSE(app.model().isProgressionPlaying());
  EXPECT_FALSE(app.item("step1")->property("selected").toBool());
}

TEST(AppWindowTest, AFirstClickOnASuggestionPreviewsItAndASecondAddsIt) {
  AppWindow app;
  applyTemplate(app, "axis");
  // The count is kept from before the first click, so that a preview can be told from an added
  // step.
  const std::size_t steps = app.model().progression().size();
  app.click("suggestion1");
  EXPECT_TRUE(app.item("suggestion1")->property("selected").toBool());
  EXPECT_EQ(app.model().progression().size(), steps);
  app.screenshot("a-suggestion-previewed");
  // Clicking another suggestion moves the preview to it instead of adding anything, so it takes
  // one more click to add it. Of the three clicks only one adds a step: four become five.
  app.click("suggestion0");
  EXPECT_TRUE(app.item("suggestion0")->property("selected").toBool());
  EXPECT_FALSE(app.item("suggestion1")->property("selected").toBool());
  app.click("suggestion0");
  EXPECT_EQ(app.model().progression().size(), steps + 1);
}

TEST(AppWindowTest, TheHelpOverlayListsTheShortcutsAndClosesWithEscape) {
  AppWindow app;
  // The question mark is sent together with Shift, as a keyboard that has it as a shifted
  // character reports it.
  app.key(Qt::Key_Question, Qt::ShiftModifier);
  ASSERT_TRUE(app.isShown("helpOverlay"));
  EXPECT_TRUE(app.shownTexts().contains("Confirm the chord"));
  EXPECT_TRUE(app.shownTexts().contains("Looper: record, or stop"));
  app.screenshots("help-overlay");
  app.key(Qt::Key_Escape);
  EXPECT_FALSE(app.isShown("helpOverlay"));
}

// A key held is a note held: lit and named while down, let go with its key (a key repeating plays nothing more); the
// arrows move both rows an octave, and a key down across the move lets go of the note it started; a window that
// loses the keyboard lets go of every note, as their releases go elsewhere.
TEST(AppWindowTest, TheComputerKeyboardHoldsNotesWhileItsKeysAreDown) {
  AppWindow app;
  QQuickWindow* window = &app.window();
  // The key is looked up anew on each call, and the lookup redraws the window first, so pressed is
  // read after the window has caught up with the model.
  const auto lit = [&app](int midi) { return app.item(QString("pianoKey%1").arg(midi))->property("pressed").toBool(); };
  // Z, C and B: C3, E3 and G3.
  for (Qt::Key key : {Qt::Key_Z, Qt::Key_C, Qt::Key_B}) QTest::keyPress(window, key);
  // The keys went down through QTest directly, because AppWindow::key would press and release them
  // at once. Virtual time moves only here.
  app.wait(0.5);
  for (int midi : {48, 52, 55}) EXPECT_TRUE(lit(midi)) << midi;
  EXPECT_EQ(app.text("chordName"), "C");
  EXPECT_TRUE(app.model().selectedMIDIs().empty()) << "nothing is tapped";
  app.screenshot("computer-keys-held");
  // A key held down repeats as a release and a press, both marked as repeats.
  for (QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
    // The last argument marks the event as an auto-repeat, which QTest's key functions offer no
    // way to set. The event can live on the stack, as sendEvent delivers it before returning.
    QKeyEvent repeat(type, Qt::Key_Z, Qt::NoModifier, "z", true);
    QCoreApplication::sendEvent(window, &repeat);
  }
  app.wait(0.1);
  EXPECT_TRUE(lit(48));
  // The set must be exactly the three notes: the repeated release let go of nothing, and the
  // repeated press started no other note.
  EXPECT_EQ(app.model().externalHeldMIDIs(), (std::set<int>{48, 52, 55}));
  for (Qt::Key key : {Qt::Key_Z, Qt::Key_C, Qt::Key_B}) QTest::keyRelease(window, key);
  app.wait(0.1);
  for (int midi : {48, 52, 55}) EXPECT_FALSE(lit(midi)) << midi;
  EXPECT_EQ(app.text("chordName"), "C") << "the chord stays named";

  // One octave up, Q plays 72 (C5) where it would play 60 before the move.
  app.key(Qt::Key_Right);
  QTest::keyPress(window, Qt::Key_Q);
  app.wait(0.1);
  EXPECT_TRUE(lit(72));
  // The octave moves back while Q is still down, so by its release the key stands for 60 again. It
  // must nevertheless let go of 72, the note it started. The move also puts Z back on 48 for the
  // part below.
  app.key(Qt::Key_Left);
  QTest::keyRelease(window, Qt::Key_Q);
  app.wait(0.1);
  EXPECT_FALSE(lit(72));
  EXPECT_TRUE(app.model().externalHeldMIDIs().empty());

  // The window has to be active first, or activating another one would take no focus away from it.
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QTest::keyPress(window, Qt::Key_Z);
  app.wait(0.1);
  EXPECT_TRUE(lit(48));
  // Z gets no release event in this part: the note can end only because the window loses the focus
  // to this one.
  QWindow other;
  other.show();
  other.requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  app.wait(0.1);
  EXPECT_FALSE(lit(48));
  EXPECT_TRUE(app.model().externalHeldMIDIs().empty());
}

TEST(AppWindowTest, ShortcutsReachTheSameActionsAsTheButtons) {
  AppWindow app;
  applyTemplate(app, "axis");
  // Up adds 1 BPM and Shift+Up adds 10, so the template's 120 becomes 131.
  app.key(Qt::Key_Up);
  app.key(Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(app.text("tempoText"), "131 BPM");
  app.key(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(app.text("transposeButton"), "+1 ST");
  // Ctrl+Z takes one of the four steps away, although the tempo and the transposition were changed
  // after the template was applied.
  app.key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(app.model().progression().size(), 3U);
  app.key(Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(app.model().instrument(), Instrument::ukulele);
  app.key(Qt::Key_L, Qt::ControlModifier);
  ASSERT_TRUE(app.isShown("sheet"));
  app.key(Qt::Key_Escape);
  EXPECT_FALSE(app.isShown("sheet"));
}

TEST(AppWindowTest, TransposingTwiceThenBackReadsTransposeAgain) {
  AppWindow app;
  applyTemplate(app, "axis");
  EXPECT_EQ(app.text("transposeButton"), "TRANSPOSE");
  // The button undoes the transposition, so with none to undo it is disabled.
  EXPECT_FALSE(app.item("transposeButton")->isEnabled());
  app.click("transposeUp");
  app.click("transposeUp");
  EXPECT_EQ(app.text("transposeButton"), "+2 ST");
  EXPECT_TRUE(app.item("transposeButton")->property("selected").toBool());
  EXPECT_EQ(app.text("keyText"), "KEY D");
  // A single click takes back both semitones at once, from D to C, rather than one step of them.
  app.click("transposeButton");
  EXPECT_EQ(app.text("transposeButton"), "TRANSPOSE");
  EXPECT_EQ(app.text("keyText"), "KEY C");
}

TEST(AppWindowTest, TheTempoSliderReachesFiftyAndTwoHundredTwentyAtItsEnds) {
  AppWindow app;
  applyTemplate(app, "axis");
  QQuickItem* slider = app.item("tempoSlider");
  ASSERT_NE(slider, nullptr);
  // The clicks land two points inside the slider's edges, so that they hit it, and must still give
  // the very ends of its range.
  app.click(slider, {slider->width() - 2, slider->height() / 2});
  EXPECT_EQ(app.text("tempoText"), "220 BPM");
  app.click(slider, {2, slider->height() / 2});
  EXPECT_EQ(app.text("tempoText"), "50 BPM");
  EXPECT_DOUBLE_EQ(app.model().progressionBPM(), 50);
}

TEST(AppWindowTest, SoloShowsTheShuffleAndItsOptionsWhichStoreTheDifficulty) {
  AppWindow app;
  applyTemplate(app, "axis");
  EXPECT_FALSE(app.isShown("shuffleButton"));
  app.click("soloButton");
  ASSERT_TRUE(app.isShown("shuffleButton"));
  // The seed is read before the shuffle; a different one afterwards shows that a new solo was
  // asked for.
  const std::uint64_t seed = app.model().melodySeed();
  app.click("shuffleButton");
  EXPECT_NE(app.model().melodySeed(), seed);
  app.click("soloOptionsButton");
  app.click("option_Advanced");
  EXPECT_EQ(app.model().settings().difficulty, Difficulty::advanced);
  app.screenshot("solo-options");
}

TEST(AppWindowTest, SwipingTheStripLeftRevealsTheDeleteThatClearsTheProgression) {
  AppWindow app;
  applyTemplate(app, "axis");
  // A swipe of 20 points springs back; one of 60 stays open.
  app.drag("step0", {-20, 0}, 10);
  EXPECT_EQ(app.model().progression().size(), 4U);
  // The lookup leaves out invisible and fully transparent items but not covered ones, so it finds
  // the button of the closed strip. The click then lands where that button lies and must not reach
  // it.
  app.click("swipeDeleteButton");
  EXPECT_EQ(app.model().progression().size(), 4U) << "the closed action is out of reach";
  // This drag goes 5 points per move, 60 in 12 moves. The wait after it lets the strip come to
  // rest, so that the next click is aimed at the button's final place.
  app.drag("step0", {-60, 0}, 12);
  app.wait(0.3);
  app.screenshot("strip-swiped-open");
  app.click("swipeDeleteButton");
  EXPECT_TRUE(app.model().progression().empty());
  EXPECT_EQ(app.model().learnMode(), LearnMode::identify);
}

TEST(AppWindowTest, TheLoopButtonComesAndGoesWithAKeyboardThatSends) {
  AppWindow app;
  EXPECT_TRUE(app.isShown("loopButton"));
  app.session().unplug();
  app.wait(0.1);
  EXPECT_FALSE(app.isShown("loopButton"));
  app.session().plugKeyboard();
  app.wait(0.1);
  EXPECT_TRUE(app.isShown("loopButton"));
  app.click("loopButton");
  EXPECT_EQ(app.model().workspace(), AppWorkspace::looper);
  // The looper takes the place of the chord screen, whose instrument switch goes with it; the
  // chord mode button leads back.
  EXPECT_FALSE(app.isShown("instrumentSwitch"));
  EXPECT_TRUE(app.accessibleNames().contains("Saved loops"));
  app.click("chordModeButton");
  EXPECT_EQ(app.model().workspace(), AppWorkspace::learn);
}

TEST(AppWindowTest, AFailureShowsInTheAlertUntilOK) {
  AppWindow app;
  app.session().unplug();
  // The simulated device is interrupted before anything plays, so the failure comes when Space
  // tries to start the progression.
  app.session().backend().device.beginInterruption();
  applyTemplate(app, "axis");
  app.key(Qt::Key_Space);
  app.wait(1);
  ASSERT_TRUE(app.isShown("errorAlert"));
  // The expected text is the engine's own error, so this failure, and not just some failure, must
  // reach the alert.
  EXPECT_EQ(app.text("errorMessage").toStdString(), NativeAudioEngine::outputUnavailable.localizedDescription());
  EXPECT_TRUE(app.shownTexts().contains("Zemtrio"));
  app.screenshots("an-error");
  app.key(Qt::Key_Space);
  EXPECT_FALSE(app.model().isProgressionPlaying()) << "the shortcuts wait while the alert is up";
  app.click("errorOK");
  EXPECT_FALSE(app.isShown("errorAlert"));
  EXPECT_FALSE(app.model().errorMessage());
}

TEST(AppWindowTest, TheUkuleleTakesFretsAndNamesTheChord) {
  for (const QSize size : {AppWindow::laptop, AppWindow::phone}) {
    AppWindow app(size);
    app.click("instrumentSwitch");
    ASSERT_EQ(app.model().instrument(), Instrument::ukulele);
    EXPECT_TRUE(app.accessibleNames().contains("Switch to piano"));
    // The name gives the string, then the fret: string 0 is the A string, and three frets up it
    // sounds C. With the open G, C and E strings that makes G, C, E, C, a C chord from a single
    // fret.
    app.click("fret_0_3");
    app.wait(0.5);
    EXPECT_EQ(app.text("chordName"), "C");
    app.screenshot(size == AppWindow::laptop ? "ukulele-c" : "ukulele-c-phone");
  }
}

TEST(AppWindowTest, ANewChordOutOfViewIsCentredAndReleasingItLeavesTheKeyboardWhereItIs) {
  AppWindow app(AppWindow::phone);
  QQuickItem* viewport = app.item("pianoViewport");
  ASSERT_NE(viewport, nullptr);
  const double middleC = app.item("pianoKey60")->x();
  // At first the view starts exactly at the left edge of middle C.
  EXPECT_DOUBLE_EQ(viewport->property("contentX").toDouble(), middleC);
  for (int note : {84, 88, 91}) app.session().play(0x90, note, 90);
  app.wait(0.5);
  // The white key nearest the chord's middle (E6) sits in the middle of the view.
  QQuickItem* e6 = app.item("pianoKey88");
  // The scroll position that puts the key's middle at the view's middle: a key at 1000 that is 40
  // wide, in a view 390 wide, gives 1000 + 20 - 195 = 825. The value is kept for the check after
  // the release, which must find the view unmoved.
  const double centred = e6->x() + e6->width() / 2 - viewport->width() / 2;
  EXPECT_NEAR(viewport->property("contentX").toDouble(), centred, 0.5);
  app.screenshot("a-chord-far-right-is-followed");
  for (int note : {84, 88, 91}) app.session().play(0x80, note, 0);
  app.wait(0.5);
  EXPECT_NEAR(viewport->property("contentX").toDouble(), centred, 0.5);
}

TEST(AppWindowTest, ThePaperGrainHasOneDotPer1900SquarePointsAndAtLeast120) {
  AppWindow app(AppWindow::phone);
  // 390 x 844 is 329160 square points, and divided by 1900 that gives 173.2, so 173 dots. At 360 x
  // 520 it would be only 98, so the minimum of 120 applies.
  EXPECT_EQ(app.item("paperGrain")->property("dotCount").toInt(), 173);
  app.resize({360, 520});
  EXPECT_EQ(app.item("paperGrain")->property("dotCount").toInt(), 120);
}

// Every text of these screens as a musician reads it, state by state.
TEST(AppWindowTest, EveryScreenSaysWhatItShould) {
  // The texts and accessible names are those that must be among the shown ones; others may be
  // there too. An empty list checks nothing.
  struct Case {
    std::string name;
    std::function<void(AppWindow&)> setUp;
    QStringList texts;
    QStringList accessible;
  };
  const std::vector<Case> cases{
      {"nothing played", [](AppWindow&) {},
       {"ZEMTRIO", "TAP OR PLAY THREE OR MORE KEYS", "Zemtrio will name the chord and its inversion."},
       {"Switch to ukulele", "Chord mode", "Loop", "Library", "Saved", "Settings", "Piano keyboard"}},
      {"the ukulele", [](AppWindow& app) { app.model().toggleInstrument(); },
       {"TAP FRETS · OPEN STRINGS RING", "Zemtrio will name the chord in root position."},
       {"Switch to piano", "Ukulele fretboard", "A string, open", "G string, fret 12"}},
      {"listening", [](AppWindow& app) { app.model().updateSettings([](AppSettings& s) { s.listenEnabled = true; }); },
       {"PLAY A CHORD"}, {}},
      {"one key held while listening",
       [](AppWindow& app) {
         // The one note is never released, so it is still held when the texts are read; a single
         // note is too few to name a chord.
         app.model().updateSettings([](AppSettings& s) { s.listenEnabled = true; });
         app.session().play(0x90, 60, 90);
       },
       {"LISTENING…", "Zemtrio updates as you play."}, {}},
      {"the mode selector", [](AppWindow& app) { app.model().toggleChordModeSelector(); }, {"IDENTIFY", "PROGRESSION"}, {}},
      {"a chord in identify mode", [](AppWindow& app) { app.model().tapOnScreenKey(60); app.model().tapOnScreenKey(64); app.model().tapOnScreenKey(67); },
       {"C", "RESET", "CONFIRM CHORD"}, {"Detected chord C", "C4"}},
      {"a progression",
       [](AppWindow& app) {
         // Two semitones up, the key of C becomes D and the first chord is named D, while the
         // degrees I, V, vi and IV stay as they were.
         applyTemplate(app, "axis");
         app.model().transposeProgression(2);
       },
       {"D", "I", "V", "vi", "IV", "120 BPM", "SOLO", "CHORDS", "−½", "+½", "+2 ST", "KEY D"},
       {"Play progression"}},
      {"solo on", [](AppWindow& app) { applyTemplate(app, "axis"); app.model().setChordsMode(true); }, {},
       {"Shuffle generated solo", "Solo options"}},
  };
  for (const Case& test : cases) {
    // A fresh window for each case keeps the settings and notes of one out of the next.
    AppWindow app;
    test.setUp(app);
    app.wait(0.1);
    const QStringList texts = app.shownTexts();
    for (const QString& text : test.texts) EXPECT_TRUE(texts.contains(text)) << test.name << ": " << text.toStdString();
    const QStringList names = app.accessibleNames();
    for (const QString& name : test.accessible)
      EXPECT_TRUE(names.contains(name)) << test.name << ": " << name.toStdString();
  }
}

} // namespace zemtrio
