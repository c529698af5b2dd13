// The window at twice the scale on a 1280x1024 screen, as a user with a high-resolution display
// sets it: from the first moment, the whole window with its frame is on the screen, and Scan and
// Close are whole and in view, whether or not a size from an earlier run (even one larger than
// this screen) is stored; the page scrolls where it must, and a control the user focuses is
// scrolled into view; the rate history window opens within the screen. A process of its own, since
// the scale is chosen before Qt starts.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "desktop/history/rate_history_window.h"
#include "desktop/pages/view_settings.h"
#include "tests/gui/support/gui_fixture.h"

class DoubleScaleTest : public QObject {
  Q_OBJECT

 private:
  qs::test::GuiFixture f;

 private slots:
  void scanAndCloseAreInViewFromTheStart_data() {
    QTest::addColumn<QSize>("stored");
    QTest::newRow("first run") << QSize();
    QTest::newRow("a size larger than the screen") << QSize(900, 700);
    QTest::newRow("a size smaller than the screen allows") << QSize(200, 150);
  }

  void scanAndCloseAreInViewFromTheStart() {
    QFETCH(QSize, stored);
    f.Reset("double-scale");
    QSettings(QStringLiteral("quillstream"), QStringLiteral("quillstream")).clear();
    if (stored.isValid()) qs::SetSheetSize(stored);
    f.InstallSim();
    std::unique_ptr<qs::DesktopWindow> window = f.Open();
    f.RunCycles(1);
    QWidget& sheet = window->Sheet();
    QCOMPARE(sheet.devicePixelRatio(), 2.0);
    const QRect screen = sheet.screen()->availableGeometry();
    QCOMPARE(screen.size(), QSize(640, 512));  // 1280x1024 device pixels
    const QRect frame = sheet.frameGeometry();
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1x%2 at %3,%4")
                                                    .arg(frame.width())
                                                    .arg(frame.height())
                                                    .arg(frame.x())
                                                    .arg(frame.y())));
    auto* scan = qs::test::Find<QPushButton>(*window, "id1068");
    auto* close = qs::test::Find<QPushButton>(*window, "id1");
    QVERIFY(qs::test::WholeInView(scan));
    QVERIFY(qs::test::WholeInView(close));

    // The local list at the page's left edge takes the focus and is scrolled into view; then
    // Scan, taking it back, is too.
    for (const char* name : {"id1061", "id1068"}) {
      auto* control = qs::test::Find<QWidget>(*window, name);
      control->setFocus(Qt::TabFocusReason);
      QApplication::processEvents();
      QVERIFY2(qs::test::WholeInView(control), name);
    }
    QVERIFY(qs::test::WholeInView(close));
    f.Close(window);
    f.Restore();
  }

  // The rate history window opens within the screen, its range buttons and Export CSV in view.
  void theRateHistoryWindowFitsTheScreen() {
    qs::RateHistoryWindow history(QStringLiteral("Kitchen"), QStringLiteral("00:50:C2:4A:10:02"),
                                  qs::test::EmptyHistorySource());
    history.show();
    QApplication::processEvents();
    const QRect screen = history.screen()->availableGeometry();
    QVERIFY(screen.contains(history.frameGeometry()));
    for (const char* name : {"lastHour", "last90Days", "exportCsv"})
      QVERIFY2(qs::test::WholeInView(history.findChild<QWidget*>(QString::fromLatin1(name))), name);
  }
};

int main(int argc, char** argv) {
  // A 1280x1024 screen with window frames, at twice the scale.
  QTemporaryDir folder;
  const QString config = folder.filePath(QStringLiteral("screen.json"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(R"({"windowFrameMargins": true, "screens": [{"name": "screen", "x": 0, "y": 0,
                 "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96}]})");
  file.close();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication app(argc, argv);
  DoubleScaleTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "double_scale_test.moc"
