// The window on the screens people have: a laptop's 1280x800, a 2560x1440 monitor at scale 2 (1280x720 points), a
// phone's width, and a large monitor at scale 1.

#include "AppWindow.h"

#include "progression/ProgressionLibrary.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>

#include <gtest/gtest.h>

namespace zemtrio {

namespace {

// The library's "I–V–vi–IV" in C, in progression mode.
void applyAxis(AppWindow& app) {
  app.model().applyTemplate(*ProgressionLibrary::find("axis"));
  app.wait(0.02);
}

QRectF inWindow(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

std::string sizeName(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

} // namespace

// A laptop's screen is 800 points high, and its panel and the title bar take some: the first window fits.
TEST(WindowSizingTest, TheFirstWindowFitsTheScreensFreeArea) {
  AppWindow app;
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(app.firstSize().height(), available.height());
  EXPECT_LE(app.firstSize().width(), available.width());
}

// Holding a chord in progression mode shows its tones and the Confirm button; the strip stays whole above the deck.
TEST(WindowSizingTest, HoldingAChordInProgressionModeLeavesTheStripWhole) {
  for (QSize size : {QSize{1280, 800}, QSize{1280, 720}, AppWindow::laptop, AppWindow::phone, QSize{2560, 1440}}) {
    AppWindow app(size);
    app.model().selectLearnMode(LearnMode::progression);
    applyAxis(app);
    for (int note : {60, 64, 67}) app.session().play(0x90, note, 90);
    app.wait(0.5);
    const QRectF deck = inWindow(app.item("instrumentDeck"));
    for (const char* step : {"step0", "step3"}) {
      const QRectF chip = inWindow(app.item(step));
      EXPECT_LE(chip.bottom(), deck.top()) << sizeName(size) << ": " << step << " runs under the deck";
      EXPECT_GE(chip.top(), inWindow(app.item("statusLine")).bottom()) << sizeName(size) << ": " << step;
    }
    app.screenshot("holding-a-chord-with-a-progression-" + sizeName(size));
  }
}

// On a large monitor the controls keep the sizes they have on a laptop instead of stretching across it, and the
// keys grow taller.
TEST(WindowSizingTest, OnALargeMonitorTheControlsKeepTheirSizeAndTheKeysGrow) {
  AppWindow app({2560, 1440});
  applyAxis(app);
  for (int note : {60, 64, 67}) app.model().tapOnScreenKey(note);
  app.wait(0.2);
  EXPECT_LE(app.item("tempoSlider")->width(), 560);
  EXPECT_LE(app.item("confirmButton")->width(), 720);
  const double leftMargin = inWindow(app.item("resetButton")).left();
  const double rightMargin = 2560 - inWindow(app.item("confirmButton")).right();
  EXPECT_NEAR(leftMargin, rightMargin, 1) << "the readout sits in the middle";
  EXPECT_GE(app.item("pianoViewport")->height(), 250);
  app.screenshot("a-large-monitor");
}

// At a phone's width the title keeps its whole name beside every tool button (the looper's and Keep that's too).
TEST(WindowSizingTest, ThePhonesTopBarKeepsTheWholeTitle) {
  AppWindow app(AppWindow::phone);
  ASSERT_TRUE(app.isShown("keepButton"));
  ASSERT_TRUE(app.isShown("loopButton"));
  EXPECT_FALSE(app.item("appTitle")->property("truncated").toBool());
}

} // namespace zemtrio
