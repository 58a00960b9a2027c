// The icon buttons of the top bar and the transports: their icons' size, and the name each shows once the pointer
// rests on it.

#include "AppWindow.h"
#include "ShownItems.h"

#include "progression/ProgressionLibrary.h"
#include "store/StoreTestSupport.h"

#include <QQuickItem>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace zemtrio {

namespace {

// Where the pointer rests over nothing that names itself: the middle of the readout.
QPoint nowhere(AppWindow& app) { return {app.window().width() / 2, app.window().height() / 3}; }

void rest(AppWindow& app, const QString& objectName) {
  QQuickItem* button = app.item(objectName);
  if (button == nullptr) return;
  QTest::mouseMove(&app.window(), button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
}

// The pointer rests on the button: nothing at first, its name after a moment, under the window's edges; gone once
// the pointer leaves.
void expectToolTip(AppWindow& app, const QString& objectName, const QString& name) {
  const std::string what = objectName.toStdString();
  rest(app, objectName);
  app.wait(0.3);
  EXPECT_FALSE(app.isShown("toolTipText")) << what << ": not at once";
  app.wait(0.4);
  ASSERT_TRUE(app.isShown("toolTipText")) << what;
  EXPECT_EQ(app.text("toolTipText"), name) << what;
  const QRectF box = ShownItems::sceneRect(*app.item("toolTipText"));
  EXPECT_TRUE(QRectF(0, 0, app.window().width(), app.window().height()).contains(box)) << what;
  QTest::mouseMove(&app.window(), nowhere(app));
  app.wait(0.05);
  EXPECT_FALSE(app.isShown("toolTipText")) << what << ": gone with the pointer";
}

void applyAxis(AppWindow& app) {
  app.model().applyTemplate(*ProgressionLibrary::find("axis"));
  app.wait(0.05);
}

} // namespace

// The symbols of the top bar at 18 points; the instruments' icons in their 22-point frame.
TEST(ToolTipsTest, TheTopBarsSymbolsAreEighteenPoints) {
  AppWindow app;
  struct Case {
    const char* button;
    double size;
  };
  for (const Case& c : {Case{"instrumentSwitch", 22}, Case{"chordModeButton", 22}, Case{"loopButton", 18},
                        Case{"libraryButton", 18}, Case{"savedButton", 18}, Case{"settingsButton", 18}}) {
    QQuickItem* icon = ShownItems::within(app, app.item(c.button), "toolIcon");
    ASSERT_NE(icon, nullptr) << c.button;
    EXPECT_DOUBLE_EQ(icon->width(), c.size) << c.button;
    EXPECT_DOUBLE_EQ(icon->height(), c.size) << c.button;
  }
}

TEST(ToolTipsTest, EveryIconButtonNamesItselfWhenThePointerRestsOnIt) {
  struct Case {
    std::string screen;
    std::function<void(AppWindow&)> setUp;
    std::vector<std::pair<QString, QString>> buttons; // object name, name shown
  };
  const std::vector<Case> cases{
      {"the top bar", [](AppWindow&) {},
       {{"instrumentSwitch", "Switch to ukulele"}, {"chordModeButton", "Chord mode"}, {"loopButton", "Loop"},
        {"libraryButton", "Library"}, {"savedButton", "Saved"}, {"settingsButton", "Settings"}}},
      {"the progression's transport",
       [](AppWindow& app) {
         applyAxis(app);
         app.model().setChordsMode(true);
       },
       {{"playButton", "Play progression"}, {"shuffleButton", "Shuffle generated solo"},
        {"soloOptionsButton", "Solo options"}, {"transposeDown", "Transpose down a semitone"},
        {"transposeUp", "Transpose up a semitone"}}},
      {"the looper", [](AppWindow& app) { app.click("loopButton"); },
       {{"loopPlayButton", "Play loop"}, {"loopRecordButton", "Record loop"}, {"savedButton", "Saved loops"}}},
      {"a loop's actions and layers",
       [](AppWindow& app) {
         app.click("loopButton");
         app.model().loadLoop(StoreTestSupport::loop("Evening"));
       },
       {{"saveLoop", "Save loop"}, {"exportMIDI", "Export MIDI"}, {"createProgression", "Create progression"},
        {"quantize", "Quantize"}, {"mute0", "Mute"}}},
  };
  for (const QSize size : {AppWindow::laptop, AppWindow::phone}) {
    for (const Case& test : cases) {
      AppWindow app(size);
      test.setUp(app);
      app.wait(0.05);
      for (const auto& [button, name] : test.buttons) expectToolTip(app, button, name);
    }
  }
  AppWindow app(AppWindow::phone);
  rest(app, "settingsButton");
  app.wait(0.7);
  app.screenshot("tooltip-settings-phone");
}

// A press puts the name away, and it stays away while the pointer stays.
TEST(ToolTipsTest, APressPutsTheNameAwayUntilThePointerComesAgain) {
  AppWindow app;
  applyAxis(app);
  rest(app, "transposeUp");
  app.wait(0.7);
  ASSERT_TRUE(app.isShown("toolTipText"));
  app.screenshot("tooltip-transpose-up");
  app.click("transposeUp");
  EXPECT_EQ(app.model().transpose(), 1);
  EXPECT_FALSE(app.isShown("toolTipText"));
  app.wait(1);
  EXPECT_FALSE(app.isShown("toolTipText"));
  QTest::mouseMove(&app.window(), nowhere(app));
  app.wait(0.05);
  rest(app, "transposeUp");
  app.wait(0.7);
  EXPECT_TRUE(app.isShown("toolTipText"));
}

} // namespace zemtrio
