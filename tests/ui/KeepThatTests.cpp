// "Keep that" from the window: Ctrl+K or the top bar's button keeps what was just played as a loop in the looper;
// its menu keeps a longer stretch; over an unsaved take the looper asks first.

#include "AppWindow.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace zemtrio {

namespace {

// Each note makes two events, a note-on (0x90) and a note-off (0x80), so a chord of three adds
// six; the counts expected below rest on this. The 0.1 s after the release sets one chord apart
// from the next.
void play(AppWindow& app, const std::vector<int>& notes, double hold) {
  for (int note : notes) app.session().play(0x90, note, 90);
  app.wait(hold);
  for (int note : notes) app.session().play(0x80, note, 0);
  app.wait(0.1);
}

void playCThenAm(AppWindow& app) {
  play(app, {60, 64, 67}, 1.2);
  play(app, {57, 60, 64}, 1.2);
}

// Zero stands for no loop at all, so a failed count tells "nothing kept" from "too little kept".
std::size_t keptEvents(AppWindow& app) {
  const std::optional<SavedLoop>& loop = app.model().looper().currentLoop();
  return loop ? loop->layers.at(0).events.size() : 0;
}

} // namespace

TEST(KeepThatTest, CtrlKKeepsWhatWasJustPlayedAsALoop) {
  AppWindow app;
  playCThenAm(app);
  app.key(Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(app.model().workspace(), AppWorkspace::looper);
  // Two chords of three notes, each pressed and released: 2 × 3 × 2 = 12. The 0.1 s between the
  // chords does not split the phrase.
  EXPECT_EQ(keptEvents(app), 12U);
  ASSERT_TRUE(app.isShown("notice"));
  EXPECT_TRUE(app.text("noticeText").startsWith("Kept")) << app.text("noticeText").toStdString();
  app.screenshots("keep-that");
}

TEST(KeepThatTest, TheButtonsMenuKeepsALongerStretch) {
  AppWindow app;
  playCThenAm(app);
  // A pause long enough to end the phrase, yet the whole playing lasts 1.3 + 1.3 + 5 + 1.3 = 8.9
  // s, well inside the menu's 30 seconds.
  app.wait(5);
  play(app, {65, 69, 72}, 1.2);
  QQuickItem* button = app.item("keepButton");
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(&app.window(), Qt::RightButton, Qt::NoModifier,
                    button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
  app.wait(0.1);
  ASSERT_TRUE(app.isShown("keepChoice1"));
  EXPECT_EQ(app.item("keepChoice1")->property("text").toString(), "The last 30 seconds");
  app.screenshot("keep-that-menu");
  app.click("keepChoice1");
  EXPECT_EQ(keptEvents(app), 18U) << "all three chords, across the pause";
  // The notice of the first keep has to be gone by now, or the check that no notice shows would
  // see the old one.
  app.wait(ModelNotice::shownSeconds + 0.1);
  app.click("keepButton");
  EXPECT_EQ(keptEvents(app), 18U) << "an unsaved loop is not replaced unasked";
  ASSERT_TRUE(app.isShown("keptLoopQuestion"));
  EXPECT_FALSE(app.isShown("notice")) << "nothing is kept until the user says";
  app.screenshots("keep-that-over-an-unsaved-loop");
  app.click("confirmLoadLoop");
  EXPECT_EQ(keptEvents(app), 6U) << "the last phrase: the F after the pause";
  EXPECT_FALSE(app.isShown("keptLoopQuestion"));
}

} // namespace zemtrio
