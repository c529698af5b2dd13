// The window at twice the scale on a 1280x1024 X screen under a real window manager, whose frame
// and title bar are known only once it has framed the window: from then on the whole frame is on
// the screen and Scan and Close are whole and in view. Xvfb and openbox are started here; without
// them the test is skipped.
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWindow>
#include <QtTest>

#include "tests/gui/support/gui_fixture.h"

namespace {
bool framed = false;  // the X server and window manager are running
}  // namespace

class FramedWindowTest : public QObject {
  Q_OBJECT

 private:
  qs::test::GuiFixture f;

 private slots:
  void scanAndCloseAreInViewOnceFramed() {
    if (!framed) QSKIP("SKIPPED: Xvfb or openbox is not installed");
    f.Reset("framed-window");
    QSettings(QStringLiteral("quillstream"), QStringLiteral("quillstream")).clear();
    f.InstallSim();
    std::unique_ptr<qs::DesktopWindow> window = f.Open();
    QWidget& sheet = window->Sheet();
    QCOMPARE(sheet.devicePixelRatio(), 2.0);
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.windowHandle()->frameMargins().isNull(), 10000);
    const QRect screen = sheet.screen()->availableGeometry();
    QCOMPARE(screen.size(), QSize(640, 512));
    auto* scan = qs::test::Find<QPushButton>(*window, "id1068");
    auto* close = qs::test::Find<QPushButton>(*window, "id1");
    QTRY_VERIFY_WITH_TIMEOUT(screen.contains(sheet.frameGeometry()) &&
                                 qs::test::WholeInView(scan) && qs::test::WholeInView(close),
                             10000);
    f.Close(window);
    f.Restore();
  }
};

int main(int argc, char** argv) {
  // Xvfb on a display of its own with a 1280x1024 screen, and openbox on it; the window manager's
  // startup command marks that it is ready.
  QProcess server;
  QProcess manager;
  QTemporaryDir folder;
  if (!QStandardPaths::findExecutable("Xvfb").isEmpty() &&
      !QStandardPaths::findExecutable("openbox").isEmpty()) {
    int display = 140;
    while (QFile::exists(QString("/tmp/.X%1-lock").arg(display))) ++display;
    const QString name = QString(":%1").arg(display);
    server.start("Xvfb", {name, "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(QString("/tmp/.X11-unix/X%1").arg(display)) && !deadline.hasExpired())
      QThread::msleep(20);
    qputenv("DISPLAY", name.toLocal8Bit());
    const QString ready = folder.filePath("ready");
    manager.start("openbox", {"--sm-disable", "--startup", "touch " + ready});
    while (!QFile::exists(ready) && !deadline.hasExpired()) QThread::msleep(20);
    framed = QFile::exists(ready);
  }
  qputenv("QT_QPA_PLATFORM", framed ? "xcb" : "offscreen");
  qputenv("QT_SCALE_FACTOR", "2");
  int result = 0;
  {
    QApplication app(argc, argv);
    FramedWindowTest test;
    result = QTest::qExec(&test, argc, argv);
  }
  manager.terminate();
  manager.waitForFinished();
  server.terminate();
  server.waitForFinished();
  return result;
}

#include "framed_window_test.moc"
