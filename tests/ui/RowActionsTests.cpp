// Rows whose actions a swipe reveals offer them to assistive technology too ("Delete " and the row's name), and the
// sheets' rows end in chevrons that line up.

#include "AppWindow.h"
#include "ShownItems.h"

#include "loops/SavedLoop.h"
#include "progression/ProgressionLibrary.h"

#include <QAccessibleActionInterface>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace zemtrio {

namespace {

// A loop of a base layer and one overdub, each a C held for most of a second.
SavedLoop loopOfTwoLayers(const std::string& name) {
  SavedLoop loop;
  loop.id = Uuid::random();
  loop.name = name;
  loop.duration = 2;
  for (const char* layerName : {"Base", "Overdub 1"}) {
    LoopLayer layer;
    layer.id = Uuid::random();
    layer.name = layerName;
    layer.isBase = loop.layers.empty();
    layer.events = {{Uuid::random(), 0.1, 0x90, 60, 90}, {Uuid::random(), 0.9, 0x80, 60, 0}};
    loop.layers.push_back(layer);
  }
  return loop;
}

// Assistive technology presses the action of that name: whether there was one.
bool pressAccessible(AppWindow& app, const QString& name) {
  QAccessibleInterface* found = ShownItems::accessible(app, name);
  QAccessibleActionInterface* actions = found != nullptr ? found->actionInterface() : nullptr;
  if (actions == nullptr || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) return false;
  actions->doAction(QAccessibleActionInterface::pressAction());
  app.wait(0.05);
  return true;
}

void applyAxis(AppWindow& app) {
  app.model().applyTemplate(*ProgressionLibrary::find("axis"));
  app.wait(0.05);
}

// Every chevron shown ends at the same place, at the sheet's trailing edge; there are `count` of them.
void expectChevronsLinedUp(AppWindow& app, std::size_t count, const std::string& sheet) {
  const std::vector<QQuickItem*> chevrons = ShownItems::named(app, "sheetChevron");
  ASSERT_EQ(chevrons.size(), count) << sheet;
  const QRectF list = ShownItems::sceneRect(*app.item("sheet"));
  for (QQuickItem* chevron : chevrons) {
    const QRectF box = ShownItems::sceneRect(*chevron);
    EXPECT_DOUBLE_EQ(box.right(), ShownItems::sceneRect(*chevrons.front()).right()) << sheet;
    EXPECT_NEAR(box.right(), list.right(), 24) << sheet << ": at the trailing edge";
  }
}

} // namespace

TEST(RowActionsTest, TheStripOffersItsDeleteWithoutASwipe) {
  AppWindow app;
  applyAxis(app);
  ASSERT_TRUE(pressAccessible(app, "Delete progression"));
  EXPECT_TRUE(app.model().progression().empty());
  EXPECT_EQ(app.model().learnMode(), LearnMode::identify);
}

// The overdub's row deletes only the overdub; the base layer's, the whole loop.
TEST(RowActionsTest, EachLayerRowOffersItsDeleteWithoutASwipe) {
  AppWindow app;
  app.click("loopButton");
  app.model().looper().replaceCurrentLoop(loopOfTwoLayers("Morning"));
  app.wait(0.05);
  ASSERT_TRUE(pressAccessible(app, "Delete Overdub 1"));
  ASSERT_TRUE(app.model().looper().currentLoop());
  ASSERT_EQ(app.model().looper().currentLoop()->layers.size(), 1U);
  EXPECT_EQ(app.model().looper().currentLoop()->layers.front().name, "Base");
  ASSERT_TRUE(pressAccessible(app, "Delete Base"));
  EXPECT_FALSE(app.model().looper().currentLoop());
}

TEST(RowActionsTest, SavedProgressionsAndLoopsOfferTheirSwipesActions) {
  AppWindow app;
  applyAxis(app);
  app.model().saveCurrentProgression("Axis");
  app.click("savedButton");
  ASSERT_TRUE(pressAccessible(app, "Delete Axis"));
  EXPECT_TRUE(app.model().savedProgressions().empty());
  app.click("sheetDone");

  app.click("loopButton");
  app.model().looper().replaceCurrentLoop(loopOfTwoLayers("Morning"));
  app.model().saveCurrentLoop("Morning");
  app.wait(0.5);
  app.click("savedButton");
  ASSERT_TRUE(pressAccessible(app, "Duplicate Morning"));
  EXPECT_EQ(app.model().savedLoops().size(), 2U);
  ASSERT_TRUE(pressAccessible(app, "Delete Morning"));
  EXPECT_EQ(app.model().savedLoops().size(), 1U);
}

// Rows of every length end in chevrons one under the other, in the library and among the saved loops, on a laptop
// and on a phone.
TEST(RowActionsTest, TheSheetsChevronsLineUpAtTheTrailingEdge) {
  for (const QSize size : {AppWindow::laptop, AppWindow::phone}) {
    AppWindow app(size);
    const std::string wide = std::to_string(size.width()) + " wide";
    app.click("libraryButton");
    expectChevronsLinedUp(app, ProgressionLibrary::entries().size(), "library, " + wide);
    app.screenshot(size == AppWindow::laptop ? "sheet-library-chevrons" : "sheet-library-chevrons-phone");
    app.click("sheetDone");

    app.click("loopButton");
    for (const char* name : {"A", "A loop with a much longer name"}) {
      app.model().looper().replaceCurrentLoop(loopOfTwoLayers(name));
      app.model().saveCurrentLoop(name);
      app.wait(0.3);
    }
    app.click("savedButton");
    expectChevronsLinedUp(app, 2, "saved loops, " + wide);
  }
}

} // namespace zemtrio
