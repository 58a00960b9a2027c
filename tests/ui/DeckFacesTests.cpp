// What the instrument deck writes on its keys and dots, and whether a musician can read it: names and degrees on
// the piano and the fretboard, the dots' shadows, the key badge of the transport.

#include "AppWindow.h"
#include "ShownItems.h"

#include "progression/ProgressionLibrary.h"

#include <QFont>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace zemtrio {

namespace {

constexpr int readablePixels = 11;

void showScaleDegrees(AppWindow& app) {
  app.model().updateSettings([](AppSettings& settings) { settings.showScaleDegrees = true; });
  app.wait(0.05);
}

void applyAxis(AppWindow& app) {
  app.model().applyTemplate(*ProgressionLibrary::find("axis"));
  app.wait(0.05);
}

int pixelSize(const QQuickItem& text) { return text.property("font").value<QFont>().pixelSize(); }

// The label lies inside the box, sideways.
void expectInside(const QQuickItem& label, const QQuickItem& box, const std::string& what) {
  const QRectF inner = ShownItems::sceneRect(label);
  const QRectF outer = ShownItems::sceneRect(box);
  EXPECT_GE(inner.left(), outer.left()) << what << " " << label.property("text").toString().toStdString();
  EXPECT_LE(inner.right(), outer.right()) << what << " " << label.property("text").toString().toStdString();
}

// The label shows that text, or is not shown when it is empty.
void expectLabel(AppWindow& app, const QString& objectName, const QString& text) {
  EXPECT_EQ(app.isShown(objectName), !text.isEmpty()) << objectName.toStdString();
  if (!text.isEmpty()) {
    EXPECT_EQ(app.text(objectName), text) << objectName.toStdString();
  }
}

QString keyName(int midi) { return "pianoKey" + QString::number(midi); }

} // namespace

// In C major with degrees on, every key of the scale carries its degree, pressed or not; names stay on the keys
// that are played.
TEST(DeckFacesTest, WithDegreesOnEveryKeyOfTheScaleShowsItsDegree) {
  AppWindow app;
  showScaleDegrees(app);
  for (const char* key : {"pianoKey60", "pianoKey64", "pianoKey67"}) app.click(key);
  struct Case {
    int midi;
    QString degree; // empty: none shown
    QString name;
  };
  for (const Case& c : {Case{48, "1", ""}, Case{50, "2", ""}, Case{53, "4", ""}, Case{59, "7", ""},
                        Case{60, "1", "C4"}, Case{64, "3", "E4"}, Case{69, "6", ""}, Case{61, "", ""},
                        Case{66, "", ""}}) {
    expectLabel(app, "pianoKeyDegree" + QString::number(c.midi), c.degree);
    expectLabel(app, "pianoKeyName" + QString::number(c.midi), c.name);
  }
  app.screenshots("deck-scale-degrees");
}

// The keys' names and degrees are large enough to read, and stay inside their keys, black ones too, on a phone.
TEST(DeckFacesTest, KeyLabelsAreReadableAndFitTheirKeysOnAPhone) {
  for (const QSize size : {AppWindow::laptop, AppWindow::phone}) {
    AppWindow app(size);
    showScaleDegrees(app);
    // In A major, C#, F# and G# are black keys with names of three characters, and degrees.
    app.model().setKey({.tonic = "A", .mode = KeyMode::major, .locked = true});
    for (int note : {57, 61, 64, 66, 68}) app.session().play(0x90, note, 90);
    app.wait(0.5);
    for (int midi : {57, 61, 64, 66, 68}) {
      const std::string what = std::to_string(size.width()) + " wide, key " + std::to_string(midi);
      QQuickItem* key = app.item(keyName(midi));
      ASSERT_NE(key, nullptr) << what;
      for (const QString label : {"pianoKeyName", "pianoKeyDegree"}) {
        QQuickItem* text = app.item(label + QString::number(midi));
        ASSERT_NE(text, nullptr) << what << " " << label.toStdString();
        EXPECT_GE(pixelSize(*text), readablePixels) << what << " " << label.toStdString();
        expectInside(*text, *key, what);
      }
    }
    app.screenshot(size == AppWindow::laptop ? "deck-key-labels" : "deck-key-labels-phone");
  }
}

// In solo mode the scale's dots say which note each is, and with degrees on which degree; filled dots cast a
// shadow, outlined ones none; the labels are readable and inside their dots.
TEST(DeckFacesTest, SoloDotsNameTheirNotesAndDegreesAndFilledDotsCastAShadow) {
  AppWindow app(AppWindow::phone);
  app.model().switchInstrument(Instrument::ukulele);
  applyAxis(app);
  app.model().setSoloMode(true);
  app.wait(0.05);
  // The open A string and its second fret (B) are in C major; its first fret is not.
  EXPECT_EQ(app.text("fretName_0_0"), "A");
  EXPECT_EQ(app.text("fretName_0_2"), "B");
  EXPECT_FALSE(app.isShown("fretName_0_1"));
  EXPECT_FALSE(app.isShown("fretDegree_0_0")) << "degrees are off";
  app.screenshots("fretboard-solo-names");

  showScaleDegrees(app);
  EXPECT_EQ(app.text("fretName_0_0"), "A");
  EXPECT_EQ(app.text("fretDegree_0_0"), "6");
  EXPECT_EQ(app.text("fretDegree_3_5"), "1") << "C on the G string";
  for (const char* cell : {"0_0", "0_2", "3_5"}) {
    QQuickItem* dot = app.item(QString("fretDot_") + cell);
    ASSERT_NE(dot, nullptr) << cell;
    for (const QString label : {"fretName_", "fretDegree_"}) {
      QQuickItem* text = app.item(label + cell);
      ASSERT_NE(text, nullptr) << cell;
      EXPECT_GE(pixelSize(*text), readablePixels) << cell;
      expectInside(*text, *dot, cell);
    }
    EXPECT_TRUE(ShownItems::named(app, "fretDotShadow", app.item(QString("fret_") + cell)).empty())
        << cell << ": an outlined dot casts no shadow";
  }
  app.screenshots("fretboard-solo-degrees");

  // Out of solo mode, a fret set by hand: filled, with its shadow, and the other strings ring open.
  app.model().setSoloMode(false);
  app.click("fret_3_2");
  EXPECT_EQ(app.text("fretName_3_2"), "A3");
  EXPECT_EQ(ShownItems::named(app, "fretDotShadow", app.item("fret_3_2")).size(), 2U);
  EXPECT_EQ(app.text("fretName_0_0"), "A4");
  app.screenshots("fretboard-filled-dot");
}

// The key of the progression, under the transport, reads as large as the captions around it.
TEST(DeckFacesTest, TheKeyBadgeIsReadableAndInsideThePhonesWindow) {
  AppWindow app(AppWindow::phone);
  applyAxis(app);
  app.model().transposeProgression(2);
  app.wait(0.05);
  QQuickItem* badge = app.item("keyText");
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(app.text("keyText"), "KEY D");
  EXPECT_GE(pixelSize(*badge), 12);
  const QRectF box = ShownItems::sceneRect(*badge);
  EXPECT_LE(box.right(), app.window().width());
  EXPECT_GE(box.left(), ShownItems::sceneRect(*app.item("transposeUp")).right());
  app.screenshots("transport-key-badge");
}

} // namespace zemtrio
