#pragma once

#include "headless/HeadlessModel.h"
#include "ui/LooperBridge.h"
#include "ui/ModelBridge.h"
#include "VirtualAnimationDriver.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QStringList>

#include <string>

namespace zemtrio {

// The app's window over the headless model (the simulated backend and a virtual keyboard, on the virtual clock),
// offscreen, used like a person uses it: clicks, key presses, reading what is shown (once the window has caught up
// with the model). Each action lets 20 ms of virtual time pass; the model and the window's animations both move on
// it.
class AppWindow {
public:
  static inline const QSize laptop{1180, 820};
  static inline const QSize phone{390, 844};

  explicit AppWindow(QSize size = laptop, HeadlessModel::Options options = {});
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  HeadlessModel& session() { return session_; }
  AppModel& model() { return session_.model(); }
  QQuickWindow& window() { return *window_; }
  // The size the window chose for itself, before the test gave it one.
  QSize firstSize() const { return firstSize_; }

  // The item of that object name (a failure when there is none or more than one is visible).
  QQuickItem* item(const QString& objectName);
  bool isShown(const QString& objectName);
  QString text(const QString& objectName);

  void click(const QString& objectName);
  void click(QQuickItem* item, QPointF where);
  void drag(const QString& objectName, QPointF by, int steps);
  void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void type(const QString& keys);
  // Virtual time passes (and the window redraws).
  void wait(double seconds);
  void resize(QSize size);

  // Every text shown, and every accessible name of an item shown.
  QStringList shownTexts();
  QStringList accessibleNames();

  // Saves what the window shows as screenshots/NAME.png under the build folder.
  void screenshot(const std::string& name);
  // The same at the laptop's size (NAME.png) and the phone's (NAME-phone.png); the window keeps its size.
  void screenshots(const std::string& name);

private:
  void redraw();
  void reveal(QQuickItem* item);

  VirtualAnimationDriver animations_;
  HeadlessModel session_;
  ModelBridge bridge_;
  LooperBridge looperBridge_;
  QQmlApplicationEngine engine_;
  QQuickWindow* window_ = nullptr;
  QSize firstSize_;
};

} // namespace zemtrio
