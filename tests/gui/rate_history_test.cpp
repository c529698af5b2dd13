// The rate history window against fixture points: the chart's lines break at gaps and carry the
// band of aggregated points, each range button asks for its span ending now, only the answer to
// the range chosen last is shown, and "Export CSV…" writes the golden text safely. On the Main
// page, the device list's context menu and a double click open a device's window, which draws
// what the program's link history file holds.
#include <QAreaSeries>
#include <QChartView>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "desktop/desktop_services/file_chooser.h"
#include "desktop/history/device_history_reader.h"
#include "desktop/history/rate_history_window.h"
#include "history/history_store.h"
#include "protocol/mac_text.h"
#include "tests/gui/support/gui_fixture.h"

using qs::HistoryPoint;
using qs::NoticeAnswer;
using qs::RateHistoryWindow;
using qs::test::GuiFixture;
using Lines = QList<QList<QPointF>>;

namespace {

constexpr int64_t kMinute = 60 * 1000;
constexpr int64_t kT0 = 1797285600000;  // 2026-12-14T22:00:00Z
constexpr int64_t kNow = kT0 + 24 * 60 * kMinute;

HistoryPoint Point(int64_t timeMs, double rate, double low, double high, uint32_t fails,
                   uint32_t drops, int samples) {
  return {timeMs, rate, low, high, fails, drops, samples, samples > 1};
}
HistoryPoint Gap(int64_t timeMs) {
  return {timeMs, 0, 0, 0, 0, 0, 0, false};
}

// Two aggregated points, a gap, an aggregated point, a raw sample and an aggregated point, a gap,
// a lone raw sample.
const std::vector<HistoryPoint> kFixture = {
    Point(kT0, 10.5, 8.25, 12, 1, 0, 43),
    Point(kT0 + 5 * kMinute, 11, 9.5, 13.75, 2, 1, 43),
    Gap(kT0 + 10 * kMinute),
    Point(kT0 + 30 * kMinute, 5.5, 5, 6, 3, 1, 40),
    Point(kT0 + 33 * kMinute + 250, 6.25, 6.25, 6.25, 3, 2, 1),
    Point(kT0 + 35 * kMinute, 7, 6, 8, 4, 2, 40),
    Gap(kT0 + 40 * kMinute),
    Point(kT0 + 45 * kMinute, 4, 4, 4, 4, 3, 1),
};

QPointF At(int64_t timeMs, double value) {
  return {static_cast<double>(timeMs), value};
}

class ScriptedChooser : public qs::FileChooser {
 public:
  QString SaveFileName(QWidget*, const QString&, const QStringList&, const QString&) override {
    return answer;
  }
  QString answer;
};

std::string FileText(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

class RateHistoryTest : public QObject {
  Q_OBJECT

 private:
  GuiFixture f;
  ScriptedChooser chooser;
  std::vector<std::pair<int64_t, int64_t>> asked;
  std::deque<std::function<void()>> jobs;  // jobs held back by a queued runner
  bool unreadable = false;                 // the query finds the history unreadable
  std::unique_ptr<qs::DesktopWindow> desktop;

  // A window over `query`; its jobs run at once unless `queued`.
  std::unique_ptr<RateHistoryWindow> Open(
      std::function<std::vector<HistoryPoint>(int64_t, int64_t)> query, bool queued = false) {
    RateHistoryWindow::Source source{
        [this, query](int64_t since, int64_t until) -> qs::DevicePoints {
          asked.emplace_back(since, until);
          if (unreadable) return std::nullopt;
          return query(since, until);
        },
        [this, queued](auto job, const QObject* context, auto done) {
          auto run = [job, context = QPointer<const QObject>(context), done] {
            const qs::DevicePoints points = job();
            if (context) done(points);
          };
          if (queued)
            jobs.push_back(std::move(run));
          else
            run();
        },
        [] { return kNow; }};
    auto window = std::make_unique<RateHistoryWindow>(
        QStringLiteral("Device 1"), QStringLiteral("00:B0:52:00:00:01"), std::move(source));
    window->show();
    QApplication::processEvents();
    return window;
  }
  static Lines LinesNamed(RateHistoryWindow& window, const char* name) {
    Lines lines;
    for (QAbstractSeries* series : window.findChild<QChartView*>("chart")->chart()->series())
      if (auto* line = qobject_cast<QLineSeries*>(series); line && line->objectName() == name)
        lines << line->points();
    return lines;
  }
  static std::pair<Lines, Lines> Bands(RateHistoryWindow& window) {
    Lines low, high;
    for (QAbstractSeries* series : window.findChild<QChartView*>("chart")->chart()->series())
      if (auto* area = qobject_cast<QAreaSeries*>(series)) {
        high << area->upperSeries()->points();
        low << area->lowerSeries()->points();
      }
    return {low, high};
  }
  static void ContextMenu(QTableView* list, const QPoint& position) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, position,
                            list->viewport()->mapToGlobal(position));
    QApplication::sendEvent(list->viewport(), &event);
  }
  static QString Status(RateHistoryWindow& window) {
    return window.findChild<QLabel*>("status")->text();
  }
  static QPushButton* Button(RateHistoryWindow& window, const char* name) {
    return window.findChild<QPushButton*>(name);
  }

 private slots:
  void init() {
    f.Reset("rate-history");
    asked.clear();
    jobs.clear();
    unreadable = false;
    chooser = ScriptedChooser();
    qs::SetFileChooser(&chooser);
  }
  void cleanup() {
    if (desktop) f.Close(desktop);
    qs::SetDeviceHistoryReader(nullptr);
    qs::SetFileChooser(nullptr);
    f.Restore();
  }

  void seriesFollowThePoints() {
    auto window = Open([](int64_t, int64_t) { return kFixture; });
    QCOMPARE(window->windowTitle(), QStringLiteral("Rate history of Device 1 (00:B0:52:00:00:01)"));
    const int64_t t4 = kT0 + 30 * kMinute, t5 = kT0 + 33 * kMinute + 250, t6 = kT0 + 35 * kMinute,
                  t8 = kT0 + 45 * kMinute;
    QTRY_COMPARE(LinesNamed(*window, "rate"), (Lines{{At(kT0, 10.5), At(kT0 + 5 * kMinute, 11)},
                                                     {At(t4, 5.5), At(t5, 6.25), At(t6, 7)},
                                                     {At(t8, 4)}}));
    QCOMPARE(LinesNamed(*window, "fails"), (Lines{{At(kT0, 1), At(kT0 + 5 * kMinute, 2)},
                                                  {At(t4, 3), At(t5, 3), At(t6, 4)},
                                                  {At(t8, 4)}}));
    QCOMPARE(LinesNamed(*window, "drops"), (Lines{{At(kT0, 0), At(kT0 + 5 * kMinute, 1)},
                                                  {At(t4, 1), At(t5, 2), At(t6, 2)},
                                                  {At(t8, 3)}}));
    // The band covers aggregated points only: a raw sample and a gap end it.
    const auto [low, high] = Bands(*window);
    QCOMPARE(low, (Lines{{At(kT0, 8.25), At(kT0 + 5 * kMinute, 9.5)}, {At(t4, 5)}, {At(t6, 6)}}));
    QCOMPARE(high, (Lines{{At(kT0, 12), At(kT0 + 5 * kMinute, 13.75)}, {At(t4, 6)}, {At(t6, 8)}}));
    QCOMPARE(Status(*window), QString());
  }

  void rangeButtonsAskForTheirSpans() {
    auto window = Open([](int64_t, int64_t) { return kFixture; });
    const int64_t day = 24 * 60 * kMinute;
    // It opens on the shortest range that holds data: nothing in the last hour, so the last day.
    QCOMPARE(asked, (std::vector<std::pair<int64_t, int64_t>>{{kNow - 60 * kMinute, kNow},
                                                              {kNow - day, kNow}}));
    QVERIFY(Button(*window, "lastDay")->isChecked());
    const std::pair<const char*, int64_t> ranges[] = {{"lastHour", 60 * kMinute},
                                                      {"lastWeek", 7 * day},
                                                      {"last90Days", 90 * day},
                                                      {"lastDay", day}};
    for (const auto& [name, span] : ranges) {
      QTest::mouseClick(Button(*window, name), Qt::LeftButton);
      QCOMPARE(asked.back(), std::make_pair(kNow - span, kNow));
      QVERIFY(Button(*window, name)->isChecked());
    }
    QCOMPARE(asked.size(), size_t{6});
  }

  // Opening: the shortest range with a measurement, the last day when there is none anywhere.
  void itOpensOnTheShortestRangeWithData() {
    const int64_t day = 24 * 60 * kMinute;
    struct Case {
      int64_t recordedAgo;  // -1: nothing recorded
      const char* opensOn;
    };
    for (const Case& c : {Case{30 * kMinute, "lastHour"}, Case{3 * day, "lastWeek"},
                          Case{40 * day, "last90Days"}, Case{-1, "lastDay"}}) {
      auto window = Open([c](int64_t since, int64_t until) {
        std::vector<HistoryPoint> points;
        const int64_t at = kNow - c.recordedAgo;
        if (c.recordedAgo >= 0 && at >= since && at < until)
          points.push_back(Point(at, 5, 5, 5, 0, 0, 1));
        return points;
      });
      QTRY_VERIFY2(Button(*window, c.opensOn)->isChecked(), c.opensOn);
    }
  }

  void escapeAndCtrlWCloseTheWindow() {
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ControlModifier | Qt::Key_W)}) {
      auto window = Open([](int64_t, int64_t) { return kFixture; });
      window->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(window.get()));
      QTest::keySequence(window.get(), keys);
      QTRY_VERIFY2(!window->isVisible(), qPrintable(keys.toString()));
    }
  }

  // Answers that arrive late or out of order: only the last range chosen is shown; a history that
  // cannot be read and an empty answer each say so, with nothing to export.
  void onlyTheLastRangeChosenIsShown() {
    auto window = Open(
        [](int64_t since, int64_t until) {
          return std::vector<HistoryPoint>{
              Point(since, static_cast<double>(until - since) / (60 * kMinute), 0, 0, 0, 0, 1)};
        },
        true);
    QTest::mouseClick(Button(*window, "lastHour"), Qt::LeftButton);
    QTest::mouseClick(Button(*window, "lastWeek"), Qt::LeftButton);
    QCOMPARE(jobs.size(), size_t{3});
    QCOMPARE(Status(*window), QStringLiteral("Reading the history…"));
    QVERIFY(!Button(*window, "exportCsv")->isEnabled());
    for (int i : {2, 0, 1}) jobs[static_cast<size_t>(i)]();
    QTRY_COMPARE(Status(*window), QString());
    QApplication::processEvents();
    QCOMPARE(LinesNamed(*window, "rate"), (Lines{{At(kNow - 7 * 24 * 60 * kMinute, 168)}}));
    QVERIFY(Button(*window, "exportCsv")->isEnabled());

    jobs.clear();
    unreadable = true;
    QTest::mouseClick(Button(*window, "lastHour"), Qt::LeftButton);
    jobs.front()();
    QTRY_COMPARE(Status(*window), QStringLiteral("The history could not be read."));
    QVERIFY(!Button(*window, "exportCsv")->isEnabled());

    unreadable = false;
    auto empty = Open([](int64_t, int64_t) { return std::vector<HistoryPoint>{}; });
    QTRY_COMPARE(Status(*empty),
                 QStringLiteral("Nothing was recorded for this device in this span."));
    QVERIFY(LinesNamed(*empty, "rate").isEmpty());
    QVERIFY(!Button(*empty, "exportCsv")->isEnabled());
  }

  void exportWritesTheGoldenText() {
    auto window = Open([](int64_t, int64_t) { return kFixture; });
    QTRY_VERIFY(Button(*window, "exportCsv")->isEnabled());
    const std::string golden =
        FileText(QStringLiteral(QS_TEST_SOURCE_DIR "/tests/golden/rate_history.csv"));
    QVERIFY(!golden.empty());
    chooser.answer = QString::fromStdString(f.folder + "/history.csv");
    QTest::mouseClick(Button(*window, "exportCsv"), Qt::LeftButton);
    QCOMPARE(FileText(chooser.answer), golden);
    QVERIFY(f.notice.messages.empty());

    // An existing file is replaced only when the user agrees.
    std::ofstream(chooser.answer.toStdString()) << "kept";
    f.notice.answers = {NoticeAnswer::No, NoticeAnswer::Yes};
    QTest::mouseClick(Button(*window, "exportCsv"), Qt::LeftButton);
    QCOMPARE(FileText(chooser.answer), std::string("kept"));
    QTest::mouseClick(Button(*window, "exportCsv"), Qt::LeftButton);
    QCOMPARE(FileText(chooser.answer), golden);
    QCOMPARE(f.notice.messages.size(), size_t{2});
    QCOMPARE(f.notice.messages[0].text,
             std::string("history.csv already exists.\nDo you want to replace it?"));

    // A file that cannot be written is reported.
    chooser.answer = QString::fromStdString(f.folder + "/missing/history.csv");
    QTest::mouseClick(Button(*window, "exportCsv"), Qt::LeftButton);
    QCOMPARE(f.notice.messages.size(), size_t{3});
    QCOMPARE(f.notice.messages[2].caption, std::string("Problem Occurred"));
    QVERIFY(!QFile::exists(chooser.answer));

    // A link under the name is refused, never written through.
    const QString victim = QString::fromStdString(f.folder + "/victim.csv");
    std::ofstream(victim.toStdString()) << "kept";
    chooser.answer = QString::fromStdString(f.folder + "/linked.csv");
    std::filesystem::create_symlink(victim.toStdString(), chooser.answer.toStdString());
    QTest::mouseClick(Button(*window, "exportCsv"), Qt::LeftButton);
    QCOMPARE(f.notice.messages.size(), size_t{4});
    QCOMPARE(f.notice.messages[3].text, "The file " + chooser.answer.toStdString() +
                                            " cannot be written: it is a symbolic link; only a "
                                            "regular file is replaced.");
    QCOMPARE(FileText(victim), std::string("kept"));
  }

  // The context menu opens the window of the device under the cursor, reading that device's
  // history on the engine side; asking again raises the same window. A double click, which
  // started nothing before, opens the window of the row clicked and no rename.
  void deviceListOpensTheWindow() {
    std::vector<std::string> readMacs;
    f.InstallSim();
    desktop = f.Open();
    // In place of the program's reader, installed as the engine opened.
    qs::SetDeviceHistoryReader([&](const qs::MacAddress& mac, int64_t, int64_t) {
      readMacs.push_back(qs::MacText(mac.data()));
      return kFixture;
    });
    f.RunCycles(1);
    auto* devices = desktop->Sheet().findChild<QTableView*>("id1062");
    QVERIFY(devices->model()->rowCount() >= 2);
    auto cellText = [&](int row, int column) {
      return devices->model()->index(row, column).data().toString();
    };
    auto center = [&](int row) {
      return devices->visualRect(devices->model()->index(row, 0)).center();
    };
    auto historyWindows = [&] { return desktop->Sheet().findChildren<RateHistoryWindow*>(); };

    auto* menu = desktop->Sheet().findChild<QMenu*>("deviceMenu");
    auto* action = menu->findChild<QAction*>("rateHistory");
    QCOMPARE(action->text(), QStringLiteral("Rate history…"));
    for (int attempt = 0; attempt < 2; ++attempt) {
      ContextMenu(devices, center(1));
      QVERIFY(menu->isVisible());
      QVERIFY(action->isEnabled());
      action->trigger();
      menu->close();
      QApplication::processEvents();
    }
    QCOMPARE(historyWindows().size(), 1);
    RateHistoryWindow* first = historyWindows()[0];
    QCOMPARE(first->windowTitle(),
             QStringLiteral("Rate history of %1 (%2)").arg(cellText(1, 0), cellText(1, 1)));
    // Read for that device only (once per range tried when it opens).
    QVERIFY(!readMacs.empty());
    for (const std::string& mac : readMacs) QCOMPARE(mac, cellText(1, 1).toStdString());
    QTRY_COMPARE(LinesNamed(*first, "rate").size(), 3);

    // Below the last row the item is there but disabled.
    ContextMenu(devices, QPoint(5, devices->viewport()->height() - 2));
    QVERIFY(!action->isEnabled());
    menu->close();

    const QPoint at = devices->viewport()->mapTo(&desktop->Sheet(), center(0));
    QTest::mouseClick(desktop->Sheet().windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(desktop->Sheet().windowHandle(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    QCOMPARE(historyWindows().size(), 2);
    QCOMPARE(readMacs.back(), cellText(0, 1).toStdString());
    QVERIFY(devices->findChild<QLineEdit*>("renameEditor") == nullptr);
  }

  // The program's own reader: what history.sqlite in the data folder holds for the device is
  // what its window draws, the absence as a break in the line.
  void recordedHistoryIsShown() {
    f.InstallSim();
    desktop = f.Open();
    f.RunCycles(1);
    auto* devices = desktop->Sheet().findChild<QTableView*>("id1062");
    QVERIFY(devices->model()->rowCount() >= 1);
    const QString macText = devices->model()->index(0, 1).data().toString();
    qs::MacAddress mac{};
    QVERIFY(qs::ParseMacText(macText.toStdString(), mac.data()));

    // Ten cycles a minute apart ending a minute ago; the device is away for cycles 3 to 6.
    const int64_t start = QDateTime::currentMSecsSinceEpoch() - 10 * kMinute;
    Lines expected(2);
    {
      qs::HistoryStore store;
      QCOMPARE(store.Open(qs::kHistoryFileName, qs::HistoryStore::Access::ReadWrite),
               qs::HistoryProblem::None);
      for (int i = 0; i < 10; ++i) {
        qs::HistoryCycle cycle;
        cycle.timeMs = start + i * kMinute;
        const double rate = 8 + 0.5 * i;
        if (i < 3 || i > 6) {
          cycle.devices.push_back({mac, rate, rate, rate, 0, 0, 0, 1});
          expected[i < 3 ? 0 : 1] << At(cycle.timeMs, rate);
        }
        QCOMPARE(store.Record(cycle), qs::HistoryProblem::None);
      }
    }

    ContextMenu(devices, devices->visualRect(devices->model()->index(0, 0)).center());
    desktop->Sheet().findChild<QMenu*>("deviceMenu")->findChild<QAction*>("rateHistory")->trigger();
    auto* window = desktop->Sheet().findChild<RateHistoryWindow*>();
    QVERIFY(window != nullptr);
    QTRY_COMPARE(LinesNamed(*window, "rate"), expected);
  }
};

QTEST_MAIN(RateHistoryTest)
#include "rate_history_test.moc"
