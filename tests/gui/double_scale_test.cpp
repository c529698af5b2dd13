// The window at twice the scale on a 1280x1024 screen, as a user with a high-resolution display
// sets it: the sheet fits on the screen (its pages scroll when they must), Close is whole and in
// view, and so is Scan once it has the focus. A process of its own, since the scale is chosen
// before Qt starts.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/gui/support/gui_fixture.h"

class DoubleScaleTest : public QObject {
  Q_OBJECT

 private:
  qs::test::GuiFixture f;

 private slots:
  void scanAndCloseAreWholeOnTheScreen() {
    f.Reset("double-scale");
    QSettings(QStringLiteral("quillstream"), QStringLiteral("quillstream")).clear();
    f.InstallSim();
    std::unique_ptr<qs::DesktopWindow> window = f.Open();
    f.RunCycles(1);
    QWidget& sheet = window->Sheet();
    QCOMPARE(sheet.devicePixelRatio(), 2.0);
    const QRect screen = sheet.screen()->availableGeometry();
    QCOMPARE(screen.size(), QSize(640, 512));  // 1280x1024 device pixels
    sheet.move(screen.topLeft());
    QApplication::processEvents();
    QVERIFY2(screen.contains(sheet.frameGeometry()),
             qPrintable(QStringLiteral("%1x%2")
                            .arg(sheet.frameGeometry().width())
                            .arg(sheet.frameGeometry().height())));
    for (const char* name : {"id1068", "id1"}) {
      auto* button = qs::test::Find<QPushButton>(*window, name);
      // Where the page is wider than the screen it scrolls, and the focus brings Scan into view.
      button->setFocus(Qt::TabFocusReason);
      QApplication::processEvents();
      QVERIFY2(button->visibleRegion().boundingRect() == button->rect(), name);
      const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
      QVERIFY2(screen.contains(onScreen), name);
    }
    f.Close(window);
    f.Restore();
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
