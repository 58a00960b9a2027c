// The exported file saved elsewhere through the window's own file dialog, as a person does it.

#include "AppWindow.h"

#include "platform/TemporaryDirectory.h"
#include "store/StoreTestSupport.h"

#include <QQuickItem>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zemtrio {

namespace {

// HOME pointed at a folder of the test's own while it lives, so that the dialog opens on a known Documents folder.
class HomeFolder {
public:
  explicit HomeFolder(const std::filesystem::path& home) : previous_(std::getenv("HOME")) {
    setenv("HOME", home.c_str(), 1);
  }
  ~HomeFolder() {
    if (previous_) setenv("HOME", previous_->c_str(), 1);
  }
  HomeFolder(const HomeFolder&) = delete;
  HomeFolder& operator=(const HomeFolder&) = delete;

private:
  std::optional<std::string> previous_;
};

// The button of the dialog that reads `label`, as a person finds it.
QQuickItem* buttonReading(QQuickItem* item, const QString& label) {
  if (!item->isVisible()) return nullptr;
  if (QString(item->metaObject()->className()).contains("Button") && item->property("text").toString() == label)
    return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = buttonReading(child, label)) return found;
  return nullptr;
}

std::string header(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char bytes[4] = {};
  in.read(bytes, 4);
  return {bytes, 4};
}

// Exports a loop, then saves it through the dialog, which should open on `folder`.
void saveAs(const std::filesystem::path& home, const std::filesystem::path& folder) {
  const HomeFolder homeFolder(home);
  AppWindow app;
  app.model().exportLoop(StoreTestSupport::loop("Evening"));
  app.wait(0.5);
  ASSERT_TRUE(app.isShown("exportSheet"));
  const std::string fileName = app.model().exportURL()->filename().string();

  app.click("saveAs");
  app.wait(0.3);
  ASSERT_TRUE(app.isShown("fileNameTextField")) << "the file dialog did not open";
  EXPECT_EQ(app.text("fileNameTextField").toStdString(), fileName);
  if (folder.filename() == "Documents") app.screenshots("export-save-as-dialog");
  QQuickItem* save = buttonReading(app.window().contentItem(), "Save");
  ASSERT_NE(save, nullptr) << "the dialog's button says Save";
  app.click(save, {save->width() / 2, save->height() / 2});
  app.wait(0.3);

  const std::filesystem::path saved = folder / fileName;
  ASSERT_TRUE(std::filesystem::exists(saved)) << saved;
  EXPECT_EQ(header(saved), "MThd");
  EXPECT_FALSE(app.isShown("exportSheet"));
}

} // namespace

// "Save as..." opens the file dialog on the Documents folder (the home folder where there is none) with the file's
// name; Save copies it there and closes the sheet. Without the dialog's QML modules installed, the dialog never shows.
TEST(ExportSheetTest, SaveAsOpensTheFileDialogAndSavesTheFileWhereItSays) {
  for (const bool hasDocuments : {true, false}) {
    SCOPED_TRACE(hasDocuments ? "with Documents" : "without Documents");
    TemporaryDirectory home;
    if (hasDocuments) std::filesystem::create_directories(home.path() / "Documents");
    saveAs(home.path(), hasDocuments ? home.path() / "Documents" : home.path());
  }
}

} // namespace zemtrio
