#include "AppWindow.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

namespace zemtrio {

namespace {

// Visits parents before children. A hidden or fully transparent item ends the walk for its whole
// subtree, whatever the children's own values. Items scrolled out of view or covered by others
// still count as shown.
void collect(QQuickItem* item, const std::function<void(QQuickItem*)>& visit) {
  if (!item->isVisible() || item->opacity() == 0) return;
  visit(item);
  for (QQuickItem* child : item->childItems()) collect(child, visit);
}

} // namespace

AppWindow::AppWindow(QSize size, HeadlessModel::Options options)
    : session_(std::move(options)), bridge_(session_.model()), looperBridge_(session_.model()) {
  bridge_.installIn(engine_);
  looperBridge_.installIn(engine_);
  engine_.load(QUrl("qrc:/Zemtrio/Main.qml"));
  if (engine_.rootObjects().isEmpty()) throw std::runtime_error("the window's QML did not load");
  window_ = qobject_cast<QQuickWindow*>(engine_.rootObjects().front());
  firstSize_ = window_->size();
  window_->resize(size);
  window_->show();
  if (!QTest::qWaitForWindowExposed(window_)) throw std::runtime_error("the window was not shown");
  redraw();
}

AppWindow::~AppWindow() { window_->close(); }

QQuickItem* AppWindow::item(const QString& objectName) {
  redraw();
  QQuickItem* found = nullptr;
  int count = 0;
  collect(window_->contentItem(), [&](QQuickItem* item) {
    if (item->objectName() != objectName) return;
    found = item;
    ++count;
  });
  if (count != 1) ADD_FAILURE() << count << " items named " << objectName.toStdString() << " are shown";
  return found;
}

bool AppWindow::isShown(const QString& objectName) {
  redraw();
  bool shown = false;
  collect(window_->contentItem(), [&](QQuickItem* item) { shown = shown || item->objectName() == objectName; });
  return shown;
}

QString AppWindow::text(const QString& objectName) {
  QQuickItem* found = item(objectName);
  return found != nullptr ? found->property("text").toString() : QString();
}

void AppWindow::click(const QString& objectName) {
  QQuickItem* found = item(objectName);
  if (found != nullptr) click(found, {found->width() / 2, found->height() / 2});
}

// As a person scrolls to what they want to click: every list or form holding the item brings it into view.
void AppWindow::reveal(QQuickItem* item) {
  // Goes on past the first match, so nested lists each scroll, the innermost first.
  for (QQuickItem* parent = item->parentItem(); parent != nullptr; parent = parent->parentItem()) {
    if (!parent->inherits("QQuickFlickable")) continue;
    auto* content = parent->property("contentItem").value<QQuickItem*>();
    // In content coordinates the box can be compared with contentY. In a view 400 high at 0, an
    // item from 500 to 540 is out of view, and contentY becomes 520 - 200 = 320.
    const QRectF box = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
    const double contentY = parent->property("contentY").toDouble();
    if (box.top() < contentY || box.bottom() > contentY + parent->height())
      parent->setProperty("contentY", std::max(0.0, box.center().y() - parent->height() / 2));
  }
  redraw();
}

void AppWindow::click(QQuickItem* item, QPointF where) {
  // Scrolling moves the item, so its scene position may be taken only afterwards.
  reveal(item);
  QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, item->mapToScene(where).toPoint());
  wait(0.02);
}

// A finger dragged from the item's centre in small moves, as slowly as a person drags.
void AppWindow::drag(const QString& objectName, QPointF by, int steps) {
  QQuickItem* found = item(objectName);
  if (found == nullptr) return;
  const QPointF start = found->mapToScene({found->width() / 2, found->height() / 2});
  QTest::mousePress(window_, Qt::LeftButton, Qt::NoModifier, start.toPoint());
  // Moves in equal parts: -60 in 12 steps is 5 points each. The last move reaches the end point
  // before the release.
  for (int step = 1; step <= steps; ++step)
    QTest::mouseMove(window_, (start + by * step / steps).toPoint(), 20);
  QTest::mouseRelease(window_, Qt::LeftButton, Qt::NoModifier, (start + by).toPoint(), 20);
  wait(0.02);
}

void AppWindow::key(int key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(window_, static_cast<Qt::Key>(key), modifiers);
  wait(0.02);
}

void AppWindow::type(const QString& keys) {
  // Only the key is passed on, without modifiers, and each one lets its own 20 ms pass.
  for (const QChar character : keys) key(QKeySequence(QString(character))[0].key());
}

void AppWindow::wait(double seconds) {
  const double frame = VirtualAnimationDriver::frameMilliseconds / 1000.0;
  for (double waited = 0; waited < seconds; waited += frame) {
    // The last slice is cut short so that model time adds up to the seconds asked for, while the
    // animations step once per slice. With a frame of 16 ms, 0.02 s is 16 + 4 ms and two steps.
    session_.advance(std::min(frame, seconds - waited));
    animations_.step();
    redraw();
  }
}

void AppWindow::resize(QSize size) {
  window_->resize(size);
  redraw();
}

QStringList AppWindow::shownTexts() {
  redraw();
  QStringList texts;
  collect(window_->contentItem(), [&](QQuickItem* item) {
    if (item->inherits("QQuickText")) texts.push_back(item->property("text").toString());
  });
  return texts;
}

QStringList AppWindow::accessibleNames() {
  redraw();
  QStringList names;
  collect(window_->contentItem(), [&](QQuickItem* item) {
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item))
      names.push_back(accessible->text(QAccessible::Name));
  });
  return names;
}

void AppWindow::screenshot(const std::string& name) {
  redraw();
  const QDir folder(QString::fromUtf8(ZEMTRIO_SCREENSHOT_DIR));
  folder.mkpath(".");
  const QImage image = window_->grabWindow();
  // A run at scale 2 (a 2560x1440 monitor at 1280x720 points) keeps its screenshots beside the others.
  const QString suffix = window_->devicePixelRatio() > 1 ? "@2x.png" : ".png";
  EXPECT_TRUE(image.save(folder.filePath(QString::fromStdString(name) + suffix))) << name;
}

void AppWindow::screenshots(const std::string& name) {
  const QSize size = window_->size();
  // Resizing passes no virtual time, so both pictures show the same moment.
  resize(laptop);
  screenshot(name);
  resize(phone);
  screenshot(name + "-phone");
  resize(size);
}

// The bridges announce the model's changes on the next turn of the event loop, and the bindings follow at once;
// layouts are placed when the window polishes, before its next frame. Whatever is read of the window is read after
// that, as a person sees the window only once it has caught up.
void AppWindow::redraw() {
  QCoreApplication::processEvents();
  // processEvents leaves deferred deletions waiting, and items already discarded could still be
  // found. Polishing comes last because both steps before it can call for a new layout.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (!QQuickTest::qWaitForPolish(window_)) ADD_FAILURE() << "the window did not lay itself out";
}

} // namespace zemtrio
