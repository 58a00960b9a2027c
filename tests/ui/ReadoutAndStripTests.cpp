// The learn screen's readout as a chord comes and goes, and the progression strip's menu.

#include "AppWindow.h"
#include "ShownItems.h"

#include "progression/ProgressionLibrary.h"

#include <QColor>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace zemtrio {

namespace {

// How far the readout has come into its new state (-1 without a readout that says).
double arrival(AppWindow& app) {
  QQuickItem* readout = app.item("chordReadout");
  return readout != nullptr ? readout->property("arrival").toDouble() : -1;
}

// How far the readout has come into its new state, frame by frame, from the frame the change is shown until it is
// all there (at most half a second).
std::vector<double> arrivalByFrame(AppWindow& app) {
  const double frame = VirtualAnimationDriver::frameMilliseconds / 1000.0;
  std::vector<double> frames;
  for (double waited = 0; waited < 0.5 && (frames.empty() || frames.back() < 1); waited += frame) {
    app.wait(frame);
    frames.push_back(arrival(app));
  }
  return frames;
}

// A change that takes 0.2 s and eases out: quick at first, slow at the end.
void expectEaseOutOverAFifthOfASecond(const std::vector<double>& frames, const std::string& what) {
  const double frame = VirtualAnimationDriver::frameMilliseconds / 1000.0;
  ASSERT_GE(frames.size(), 4U) << what;
  EXPECT_LT(frames.front(), 0.3) << what;
  EXPECT_DOUBLE_EQ(frames.back(), 1) << what;
  EXPECT_NEAR(static_cast<double>(frames.size()) * frame, 0.2, 2.5 * frame) << what;
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_GE(frames[i], frames[i - 1]) << what;
  const std::size_t half = frames.size() / 2;
  EXPECT_GT(frames[half], 0.6) << what << ": halfway through time, well past halfway";
  EXPECT_GT(frames[1] - frames[0], frames.back() - frames[frames.size() - 2]) << what;
}

QColor colourOf(QQuickItem* item) { return item->property("color").value<QColor>(); }

} // namespace

TEST(ReadoutAndStripTest, TheReadoutEasesIntoEachNewChordOverAFifthOfASecond) {
  AppWindow app;
  EXPECT_DOUBLE_EQ(arrival(app), 1) << "at rest when the window opens";

  for (int note : {60, 64, 67}) app.model().tapOnScreenKey(note);
  const std::vector<double> toC = arrivalByFrame(app);
  EXPECT_EQ(app.text("chordName"), "C");
  expectEaseOutOverAFifthOfASecond(toC, "C");
  EXPECT_DOUBLE_EQ(app.item("chordName")->parentItem()->opacity(), 1);

  // Another chord: again. The same name again (the mode selector opened): nothing moves.
  app.model().tapOnScreenKey(67);
  app.model().tapOnScreenKey(69);
  app.wait(0.016);
  app.screenshot("readout-arriving");
  ASSERT_NE(app.text("chordName"), "C");
  EXPECT_LT(arrival(app), 1);
  EXPECT_LT(app.item("chordName")->parentItem()->opacity(), 1) << "the new name comes in faint";
  app.wait(0.3);
  app.model().toggleChordModeSelector();
  app.wait(0.05);
  EXPECT_DOUBLE_EQ(arrival(app), 1);

  // The chord cleared: the hint comes in the same way.
  app.model().resetInput();
  expectEaseOutOverAFifthOfASecond(arrivalByFrame(app), "cleared");
  EXPECT_TRUE(app.isShown("readoutCaption"));
}

// A long press or a right click on a step offers Delete, in red with the trash, which deletes that step only.
TEST(ReadoutAndStripTest, AStepsMenuOffersADestructiveDeleteWithTheTrash) {
  AppWindow app;
  app.model().applyTemplate(*ProgressionLibrary::find("axis"));
  app.wait(0.05);
  QQuickItem* step = app.item("step1");
  ASSERT_NE(step, nullptr);
  QTest::mouseClick(&app.window(), Qt::RightButton, Qt::NoModifier,
                    step->mapToScene({step->width() / 2, step->height() / 2}).toPoint());
  app.wait(0.05);
  ASSERT_TRUE(app.isShown("deleteStep"));
  QQuickItem* text = app.item("deleteStepText");
  QQuickItem* icon = app.item("deleteStepIcon");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(text->property("text").toString(), "Delete");
  const QColor record = QColor::fromRgbF(0.714f, 0.227f, 0.173f);
  EXPECT_EQ(colourOf(text).rgb(), record.rgb());
  EXPECT_EQ(icon->property("symbol").toString(), "trash");
  EXPECT_EQ(colourOf(icon).rgb(), record.rgb());
  app.screenshots("strip-step-menu");

  const std::string deleted = app.model().progression().at(1).name;
  app.click("deleteStep");
  ASSERT_EQ(app.model().progression().size(), 3U);
  EXPECT_EQ(app.model().progression().at(1).name, "Am") << deleted << " went, and only it";
  EXPECT_FALSE(app.isShown("deleteStep"));
}

} // namespace zemtrio
