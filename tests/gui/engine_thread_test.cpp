// The desktop arrangement for real: the engine on its own thread against the simulated network on
// the monotonic clock. Rows arrive as snapshots; a box raised inside the engine is shown by the
// window thread, which keeps running its event loop while the engine thread waits for the answer
// (no scan tick runs meanwhile); closing saves and ends the engine thread. A device's rate history
// is read on the engine thread and shown by the window thread. An answer for a window closed while
// its job ran is dropped.
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <latch>

#include "desktop/engine_host/engine_host.h"
#include "desktop/history/device_history_reader.h"
#include "desktop/history/rate_history_window.h"
#include "desktop/notice/notice_presenter.h"
#include "desktop/notice/qt_notice.h"
#include "platform/timer.h"
#include "store/device_database.h"
#include "tests/gui/support/gui_fixture.h"

using qs::test::GuiFixture;

namespace {

// Answers boxes at once, after letting the window thread's loop run a while, and records what
// happened meanwhile.
class AnsweringPresenter : public qs::NoticePresenter {
 public:
  qs::NoticeAnswer Ask(const qs::NoticeRequest& request) override {
    asks.append(request.caption + ": " + request.text);
    onWindowThread = QThread::currentThread() == thread();
    int ticks = 0;
    QTimer timer;
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
      if (++ticks == 10) loop.quit();
    });
    timer.start(5);
    const int before = *snapshots;
    loop.exec();
    ticksWhileOpen = ticks;
    // The engine thread waits for the answer: no tick runs (or publishes) meanwhile.
    snapshotsWhileOpen = *snapshots - before;
    return qs::NoticeAnswer::Ok;
  }
  QStringList asks;
  bool onWindowThread = false;
  int ticksWhileOpen = 0;
  int snapshotsWhileOpen = -1;
  const int* snapshots = nullptr;
};

}  // namespace

class EngineThreadTest : public QObject {
  Q_OBJECT

 private:
  GuiFixture f;

 private slots:
  void init() {
    f.Reset("engine-thread");
    qs::SetClock(nullptr);  // real time: the engine thread's timers run on its own event loop
  }
  void cleanup() { f.Restore(); }

  void rowsArriveBoxesAreAnsweredOnTheWindowThreadAndCloseSaves() {
    auto network = f.InstallSim();
    AnsweringPresenter presenter;
    qs::QtNotice notice(presenter);
    qs::SetUserNotice(&notice);
    qs::DesktopWindow window(qs::EngineHost::Mode::Threaded);
    QSignalSpy finished(&window, &qs::DesktopWindow::finished);
    int snapshots = 0;
    connect(&window.Host(), &qs::EngineHost::snapshotReady, this, [&] { ++snapshots; });
    presenter.snapshots = &snapshots;
    window.Sheet().show();
    auto* devices = window.Sheet().findChild<QTableView*>("id1062");
    QTRY_COMPARE_WITH_TIMEOUT(devices->model()->rowCount(), 5, 30000);

    network->SetPlugged(qs::test::kSimLocalMac, false);
    QTRY_COMPARE_WITH_TIMEOUT(presenter.asks.size(), 1, 30000);
    QCOMPARE(presenter.asks[0], QString("Problem Occurred: HomePlug Adapter NOT DETECTED"));
    QVERIFY(presenter.onWindowThread);
    QCOMPARE(presenter.ticksWhileOpen, 10);
    QCOMPARE(presenter.snapshotsWhileOpen, 0);
    QTRY_COMPARE_WITH_TIMEOUT(devices->model()->rowCount(), 0, 30000);

    network->SetPlugged(qs::test::kSimLocalMac, true);
    QTRY_COMPARE_WITH_TIMEOUT(devices->model()->rowCount(), 5, 30000);
    QVERIFY(snapshots > 0);

    window.Sheet().close();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QVERIFY(QFile::exists(QString::fromStdString(qs::DatabaseFileName())));
    QCOMPARE(presenter.asks.size(), 1);
    qs::SetTimerService(nullptr);
  }

  void historyIsReadOnTheEngineThread() {
    f.InstallSim();
    std::atomic<QThread*> readOn = nullptr;
    qs::DesktopWindow window(qs::EngineHost::Mode::Threaded);
    QSignalSpy finished(&window, &qs::DesktopWindow::finished);
    // In place of the program's reader, installed on the engine thread after it opened.
    window.Host().Post([&readOn] {
      qs::SetDeviceHistoryReader([&readOn](const qs::MacAddress&, int64_t since, int64_t) {
        readOn = QThread::currentThread();
        return std::vector<qs::HistoryPoint>{{since + 1000, 9.5, 9.5, 9.5, 0, 0, 1, false},
                                             {since + 8000, 9.75, 9.75, 9.75, 0, 0, 1, false}};
      });
    });
    window.Sheet().show();
    auto* devices = window.Sheet().findChild<QTableView*>("id1062");
    QTRY_COMPARE_WITH_TIMEOUT(devices->model()->rowCount(), 5, 30000);

    const QPoint row = devices->visualRect(devices->model()->index(0, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, row, devices->viewport()->mapToGlobal(row));
    QApplication::sendEvent(devices->viewport(), &event);
    window.Sheet().findChild<QMenu*>("deviceMenu")->findChild<QAction*>("rateHistory")->trigger();
    auto* history = window.Sheet().findChild<qs::RateHistoryWindow*>();
    QVERIFY(history != nullptr);
    auto* status = history->findChild<QLabel*>("status");
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString(), 30000);
    QVERIFY(readOn.load() != nullptr);
    QVERIFY(readOn.load() != QThread::currentThread());
    QVERIFY(history->findChild<QPushButton*>("exportCsv")->isEnabled());

    window.Sheet().close();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    qs::SetDeviceHistoryReader(nullptr);
    qs::SetTimerService(nullptr);
  }

  void aWindowClosedWhileItsJobRunsNeverGetsTheAnswer() {
    qs::EngineHost host(qs::EngineHost::Mode::Threaded);
    QSignalSpy stopped(&host, &qs::EngineHost::stopped);
    auto* closing = new QWidget;
    closing->setAttribute(Qt::WA_DeleteOnClose);
    closing->show();
    QWidget staying;
    std::latch started(1), release(1);
    QThread* ranOn = nullptr;
    int closingAnswers = 0, stayingAnswers = 0;
    host.Run(
        [&] {
          ranOn = QThread::currentThread();
          started.count_down();
          release.wait();
          return 7;
        },
        closing, [&](int) { ++closingAnswers; });
    host.Run([] { return 8; }, &staying, [&](int answer) { stayingAnswers += answer; });
    started.wait();
    closing->close();  // deleted while its job runs on the engine thread
    QApplication::processEvents();
    release.count_down();
    host.Stop([] {});
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 30000);
    QApplication::processEvents();
    QVERIFY(ranOn != nullptr && ranOn != QThread::currentThread());
    QCOMPARE(closingAnswers, 0);
    QCOMPARE(stayingAnswers, 8);
    qs::SetTimerService(nullptr);
  }
};

QTEST_MAIN(EngineThreadTest)
#include "engine_thread_test.moc"
