// The window in a dark theme: list texts from the palette, or the profile's colour made readable
// on the list's background; the local list's blue likewise; pictures without their light square;
// the rate history chart in the palette's colours. A light theme keeps the profile's colours.
#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QPalette>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>
#include <algorithm>

#include "desktop/history/rate_history_window.h"
#include "desktop/theme/readable_colour.h"
#include "picture/clear_background.h"
#include "store/branding_profile.h"
#include "tests/gui/support/gui_fixture.h"

using qs::test::GuiFixture;

namespace {

// A dark palette as a dark desktop theme gives one.
QPalette DarkPalette() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
  dark.setColor(QPalette::AlternateBase, QColor(0x2c, 0x2c, 0x2c));
  dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Mid, QColor(0x60, 0x60, 0x60));
  return dark;
}

}  // namespace

class ThemeTest : public QObject {
  Q_OBJECT

 private:
  GuiFixture f;
  std::unique_ptr<qs::DesktopWindow> window;
  QPalette light_;

  QTableView* List(const char* name) { return qs::test::Find<QTableView>(*window, name); }
  // The colour a list draws its first row's text in, and the list's background.
  static QColor TextColour(QTableView* list) {
    const QVariant role = list->model()->index(0, 0).data(Qt::ForegroundRole);
    return role.isValid() ? role.value<QColor>() : list->palette().color(QPalette::Text);
  }
  void OpenWith(int32_t colourCode) {
    f.Reset("theme");
    qs::Profile().listTextColor = colourCode;
    f.InstallSim();
    window = f.Open();
    f.RunCycles(1);
  }

 private slots:
  void initTestCase() { light_ = QApplication::palette(); }
  void cleanup() {
    if (window) f.Close(window);
    f.Restore();
    QApplication::setPalette(light_);
  }

  void listTextsReadInADarkTheme_data() {
    QTest::addColumn<int>("code");
    QTest::newRow("profile black (0): the palette's text") << 0;
    QTest::newRow("green") << 1;
    QTest::newRow("blue") << 2;
    QTest::newRow("red") << 3;
    QTest::newRow("grey") << 4;
    QTest::newRow("a colour of its own, dark purple") << 0x00400020;
  }
  void listTextsReadInADarkTheme() {
    QFETCH(int, code);
    QApplication::setPalette(DarkPalette());
    OpenWith(code);
    for (const char* name : {"id1062", "id1061"}) {
      QTableView* list = List(name);
      const QColor base = list->palette().color(QPalette::Base);
      QVERIFY2(qs::ContrastRatio(TextColour(list), base) >= qs::kReadableContrast,
               qPrintable(
                   QStringLiteral("%1: %2 on %3").arg(name, TextColour(list).name(), base.name())));
    }
  }

  // On the light background the profile's colours were made for, they are used as they are; the
  // theme changing while the window is open recolours the lists.
  void aLightThemeKeepsTheProfileColourAndAChangeRecolours() {
    OpenWith(2);
    QCOMPARE(TextColour(List("id1062")), QColor(0, 0, 255));
    QApplication::setPalette(DarkPalette());
    const QColor darkBase(0x24, 0x24, 0x24);
    QTRY_VERIFY(qs::ContrastRatio(TextColour(List("id1062")), darkBase) >= qs::kReadableContrast);
    const QColor dark = TextColour(List("id1062"));
    QCOMPARE(dark.hslHue(), QColor(0, 0, 255).hslHue());
  }

  // A picture's plain surround becomes transparent, and so does the background's share of the
  // drawing's smoothed edge; the same colour inside the drawing stays.
  void picturesLoseTheirBackgroundSquare() {
    QImage picture(5, 5, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 1; y < 4; ++y)
      for (int x = 1; x < 4; ++x) picture.setPixel(x, y, qRgb(0, 0, 128));
    picture.setPixel(2, 2, qRgb(255, 255, 255));  // a white hole inside the drawing
    // A smoothed edge pixel, half black and half background: half transparent black, with no
    // light fringe left on a dark window.
    picture.setPixel(2, 1, qRgb(128, 128, 128));
    const QImage shown = qs::ClearBackground(picture);
    QCOMPARE(qAlpha(shown.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(shown.pixel(4, 2)), 0);
    QCOMPARE(shown.pixel(1, 1), qRgb(0, 0, 128));
    QCOMPARE(shown.pixel(2, 2), qRgb(255, 255, 255));
    const QRgb edge = shown.pixel(2, 1);
    QVERIFY2(qAbs(qAlpha(edge) - 127) <= 1 && qRed(edge) <= 1,
             qPrintable(QString::number(edge, 16)));
    // Corners of different colours: no plain surround, nothing cleared.
    picture.setPixel(4, 4, qRgb(0, 0, 128));
    QCOMPARE(qAlpha(qs::ClearBackground(picture).pixel(0, 0)), 255);
  }

  // The chart in the palette's colours; its grid is seen also where the palette's Mid is the
  // background's colour, and the chosen range reads in bold, not only in a shade.
  void theRateChartFollowsThePalette() {
    QPalette palette = DarkPalette();
    palette.setColor(QPalette::Mid, QColor(0x24, 0x24, 0x24));
    QApplication::setPalette(palette);
    qs::RateHistoryWindow history(QStringLiteral("Kitchen"), QStringLiteral("00:50:C2:4A:10:02"),
                                  qs::test::EmptyHistorySource());
    QChart* chart = history.findChild<QChartView*>(QStringLiteral("chart"))->chart();
    QCOMPARE(chart->backgroundBrush().color(), QColor(0x24, 0x24, 0x24));
    QCOMPARE(chart->legend()->labelColor(), QColor(0xee, 0xee, 0xee));
    for (QAbstractAxis* axis : chart->axes())
      QVERIFY(qs::ContrastRatio(axis->gridLineColor(), QColor(0x24, 0x24, 0x24)) >= 1.5);
    const QList<QPushButton*> ranges = {
        history.findChild<QPushButton*>(QStringLiteral("lastHour")),
        history.findChild<QPushButton*>(QStringLiteral("lastDay")),
        history.findChild<QPushButton*>(QStringLiteral("lastWeek")),
        history.findChild<QPushButton*>(QStringLiteral("last90Days"))};
    for (const QPushButton* button : ranges) QCOMPARE(button->font().bold(), button->isChecked());
    QVERIFY(std::any_of(ranges.begin(), ranges.end(),
                        [](const QPushButton* button) { return button->isChecked(); }));
  }
};

QTEST_MAIN(ThemeTest)
#include "theme_test.moc"
