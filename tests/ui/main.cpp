// The window's tests: an offscreen Qt application drawing with the software renderer, so that screenshots work
// without a GPU or a display.

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <cstdlib>

Q_IMPORT_QML_PLUGIN(ZemtrioPlugin)

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  QGuiApplication application(argc, argv);
  QQuickStyle::setStyle("Basic");
  QAccessible::setActive(true);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
