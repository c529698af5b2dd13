// The sheet and the Main page against the default simulated network, engine inline in virtual
// time: the sheet's shape, what one cycle shows, sorting, and the column layout kept with the
// database across a restart; the optional rate trend arrows; snapshots that come before the end
// of the user's action.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include "desktop/engine_host/engine_host.h"
#include "page_models/device_cells.h"
#include "page_models/device_rows.h"
#include "store/device_database.h"
#include "tests/gui/support/gui_fixture.h"

using qs::test::GuiFixture;

class MainPageTest : public QObject {
  Q_OBJECT

 private:
  GuiFixture f;
  std::unique_ptr<qs::DesktopWindow> window;

  template <typename T>
  T* Find(const char* name) {
    return qs::test::Find<T>(*window, name);
  }
  QString Text(const char* name) { return Find<QLabel>(name)->text(); }
  QTableView* Devices() { return Find<QTableView>("id1062"); }
  void ClickHeader(const QString& title) {
    QHeaderView* header = Devices()->horizontalHeader();
    for (int i = 0; i < header->count(); ++i) {
      if (Devices()->model()->headerData(i, Qt::Horizontal).toString() != title) continue;
      const int x = header->sectionViewportPosition(i) + header->sectionSize(i) / 2;
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
      return;
    }
    qFatal("no column %s", qPrintable(title));
  }
  int ColumnOf(const QString& title) {
    for (int i = 0; i < Devices()->model()->columnCount(); ++i)
      if (Devices()->model()->headerData(i, Qt::Horizontal).toString() == title) return i;
    return -1;
  }
  void Restart() {
    f.Close(window);
    f.Reset("main-page", true);
    f.InstallSim();
    window = f.Open();
    f.RunCycles(1);
  }

 private slots:
  void init() {
    f.Reset("main-page");
    QSettings(QStringLiteral("quillstream"), QStringLiteral("quillstream")).clear();
    f.InstallSim();
    window = f.Open();
  }
  void cleanup() {
    if (window) f.Close(window);
    f.Restore();
  }

  // Tab leaves a list for the next control instead of moving from cell to cell, and Ctrl+Tab
  // switches tabs also while a list has the focus.
  void tabAndCtrlTabLeaveTheLists() {
    f.RunCycles(1);
    window->Sheet().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window->Sheet()));
    Devices()->setFocus();
    QTest::keyClick(Devices(), Qt::Key_Down);
    QTest::keyClick(Devices(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Find<QTableView>("id1061"));
    auto* tabs = Find<QTabWidget>("tabs");
    Devices()->setFocus();
    QTest::keyClick(Devices(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), 1);
  }

  void sheetHasTitleTabsAndButtons() {
    QCOMPARE(window->Sheet().windowTitle(), QString("Quillstream Utility"));
    auto* tabs = Find<QTabWidget>("tabs");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(qs::test::ShownText(tabs->tabText(0)), QString("Main"));
    QCOMPARE(qs::test::ShownText(tabs->tabText(1)), QString("Privacy"));
    QCOMPARE(qs::test::ShownText(tabs->tabText(2)), QString("About"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(qs::test::ShownText(Find<QPushButton>("id1")->text()), QString("Close"));
    QVERIFY(Find<QPushButton>("id1")->isEnabled());
    QCOMPARE(qs::test::ShownText(Find<QPushButton>("id2")->text()), QString("Cancel"));
    QVERIFY(!Find<QPushButton>("id2")->isEnabled());
    QVERIFY(window->Sheet().findChild<QPushButton*>("id3") == nullptr);  // no Apply

    // Enter scans and Esc does nothing; neither closes the window.
    QSignalSpy published(&window->Host(), &qs::EngineHost::snapshotReady);
    QTest::keyClick(&window->Sheet(), Qt::Key_Return);
    QVERIFY(!published.isEmpty());                       // the scan ran (inline) ...
    QVERIFY(!Find<QPushButton>("id1068")->isEnabled());  // ... and its end is still to be heard
    QTest::keyClick(&window->Sheet(), Qt::Key_Escape);
    QVERIFY(window->Sheet().isVisible());
    QVERIFY(f.notice.messages.empty());
  }

  void oneCycleShowsTheLocalDeviceLabelsAndRows() {
    f.RunCycles(1);
    QCOMPARE(Text("id1012"), QString("Connected on USB. (00:50:C2:4A:10:01)"));
    QCOMPARE(Text("id1089"), QString("Network Type: Public"));
    QCOMPARE(Text("id1090"), QString("5 Powerline Devices detected:"));
    QCOMPARE(Text("id1083"), QString(" Autoscan On "));
    auto* locals = Find<QTableView>("id1061");
    QCOMPARE(GuiFixture::Column(locals, 0), QStringList{"USB"});
    QCOMPARE(GuiFixture::Column(locals, 1), QStringList{"00:50:C2:4A:10:01"});
    QVERIFY(locals->selectionModel()->isRowSelected(0));

    QCOMPARE(GuiFixture::Column(Devices(), 1),
             (QStringList{"00:50:C2:4A:10:02", "00:50:C2:4A:10:03", "00:50:C2:4A:10:04",
                          "00:50:C2:4A:10:05", "00:50:C2:4A:10:06"}));
    QStringList names = GuiFixture::Column(Devices(), 0);
    names.sort();
    QCOMPARE(names, (QStringList{"Device 1", "Device 2", "Device 3", "Device 4", "Device 5"}));
    // Every cell as the page model has it, row by row.
    const auto& rows = qs::DeviceList().rows;
    QCOMPARE(static_cast<int>(rows.size()), 5);
    for (int row = 0; row < 5; ++row)
      for (int column = 0; column < 5; ++column)
        QCOMPARE(Devices()->model()->index(row, column).data().toString(),
                 QString::fromLatin1(
                     qs::RowCells(rows[static_cast<size_t>(row)])[static_cast<size_t>(column)]));
    QVERIFY(!GuiFixture::Column(Devices(), ColumnOf("Rate (Mbps)")).contains("?"));
    QVERIFY(f.notice.messages.empty());
  }

  void headersSortThroughTheToggle() {
    f.RunCycles(1);
    QCOMPARE(GuiFixture::HeaderOrder(Devices()),
             (QStringList{"Device Name", "Password", "Quality", "Rate (Mbps)", "MAC Address"}));
    ClickHeader("Device Name");  // first click: Z to A
    QCOMPARE(GuiFixture::Column(Devices(), 0),
             (QStringList{"Device 5", "Device 4", "Device 3", "Device 2", "Device 1"}));
    ClickHeader("Device Name");
    QCOMPARE(GuiFixture::Column(Devices(), 0),
             (QStringList{"Device 1", "Device 2", "Device 3", "Device 4", "Device 5"}));
    ClickHeader("Rate (Mbps)");  // first click: lowest rate first
    const QStringList rates = GuiFixture::Column(Devices(), ColumnOf("Rate (Mbps)"));
    for (int i = 1; i < rates.size(); ++i) QVERIFY(rates[i - 1].toDouble() <= rates[i].toDouble());
    QCOMPARE(qs::Database().sortColumn, ColumnOf("Rate (Mbps)"));
  }

  void draggedAndResizedLayoutSurvivesARestart() {
    f.RunCycles(1);
    QHeaderView* header = Devices()->horizontalHeader();
    header->moveSection(header->visualIndex(ColumnOf("MAC Address")), 1);  // as a drag does
    header->resizeSection(ColumnOf("Device Name"), header->sectionSize(0) + 60);
    const int nameWidth = header->sectionSize(ColumnOf("Device Name"));
    const QStringList order = GuiFixture::HeaderOrder(Devices());
    QCOMPARE(order[1], QString("MAC Address"));
    QTest::qWait(300);  // the header's changes are posted once the drag has settled
    ClickHeader("Device Name");

    Restart();
    QCOMPARE(GuiFixture::HeaderOrder(Devices()), order);
    QVERIFY(qAbs(Devices()->horizontalHeader()->sectionSize(ColumnOf("Device Name")) - nameWidth) <=
            1);
    QCOMPARE(GuiFixture::Column(Devices(), 0),
             (QStringList{"Device 5", "Device 4", "Device 3", "Device 2", "Device 1"}));
  }

  void damagedStoredLayoutIsReplaced() {
    f.RunCycles(1);
    const int32_t initialWidths[5] = {140, 120, 70, 80, 110};
    for (const auto& [order, width] : std::vector<std::pair<std::array<int32_t, 5>, int32_t>>{
             {{0, 0, 1, 2, 3}, 100}, {{0, 1, 2, 3, 7}, 100}, {{4, 3, 2, 1, 0}, 32767}}) {
      for (int i = 0; i < 5; ++i) {
        qs::Database().columnOrder[i] = order[static_cast<size_t>(i)];
        qs::Database().columnWidths[i] = width;
      }
      Restart();
      QCOMPARE(GuiFixture::HeaderOrder(Devices()),
               (QStringList{"Device Name", "Password", "Quality", "Rate (Mbps)", "MAC Address"}));
      for (int i = 0; i < 5; ++i) QCOMPARE(qs::Database().columnWidths[i], initialWidths[i]);
    }
  }

  // The end of an action reaches the page apart from the snapshots, which can come before or
  // after it. A snapshot taken before the user's selection does not undo it, neither at once nor
  // when held under a name editor; one that comes while a scan runs leaves the buttons off.
  void snapshotsComingBeforeAnActionsEndDoNotUndoIt() {
    f.RunCycles(1);
    QItemSelectionModel* selection = Devices()->selectionModel();
    auto select = [&](int row) {
      selection->setCurrentIndex(Devices()->model()->index(row, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    qs::SnapshotPtr last;
    QObject listening;
    connect(&window->Host(), &qs::EngineHost::snapshotReady, &listening,
            [&last](const qs::SnapshotPtr& snapshot) { last = snapshot; });
    // A snapshot reaching the window now, as one the engine thread published earlier would.
    auto arrive = [&](const qs::SnapshotPtr& snapshot) {
      emit window->Host().snapshotReady(snapshot);
    };
    auto fresh = [&] {
      window->Host().Post([] {});
      return last;
    };

    const qs::SnapshotPtr beforeSelecting = fresh();
    QVERIFY(!beforeSelecting->rows[2].selected);
    select(2);
    arrive(beforeSelecting);
    QVERIFY(selection->isRowSelected(2));
    QApplication::processEvents();
    arrive(fresh());
    QVERIFY(selection->isRowSelected(2));
    QVERIFY(!selection->isRowSelected(0));

    // Row 4 chosen and its editor opened at once; the old snapshot comes under the editor.
    const qs::SnapshotPtr beforeEditing = fresh();
    QVERIFY(beforeEditing->rows[2].selected);
    select(4);
    QSignalSpy changed(selection, &QItemSelectionModel::selectionChanged);
    Devices()->setFocus();
    QTest::keyClick(Devices(), Qt::Key_F2);
    auto* editor = Devices()->findChild<QLineEdit*>("renameEditor");
    QVERIFY(editor != nullptr);
    arrive(beforeEditing);
    QApplication::processEvents();
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    QVERIFY(selection->isRowSelected(4));
    QCOMPARE(changed.count(), 0);

    QPushButton* scan = Find<QPushButton>("id1068");
    QSignalSpy published(&window->Host(), &qs::EngineHost::snapshotReady);
    scan->click();
    QVERIFY(!published.isEmpty());  // the scan ran inline and published as it did
    arrive(last);
    QVERIFY(!scan->isEnabled());
    QApplication::processEvents();
    QVERIFY(scan->isEnabled());
  }

  // Off unless chosen: no arrow in the rate cells. Chosen in the device list's menu, each rate
  // cell shows its trend once a minute of cycles is seen, and the choice outlasts the window.
  void rateTrendArrowsWhenChosen() {
    const int rate = ColumnOf("Rate (Mbps)");
    auto arrows = [&] {
      int shown = 0;
      for (int row = 0; row < Devices()->model()->rowCount(); ++row)
        shown += Devices()->model()->index(row, rate).data(Qt::DecorationRole).isValid() ? 1 : 0;
      return shown;
    };
    f.RunCycles(30);
    QVERIFY(Devices()->model()->rowCount() > 0);
    QCOMPARE(arrows(), 0);

    auto* trend = Find<QMenu>("deviceMenu")->findChild<QAction*>("rateTrend");
    QVERIFY(!trend->isChecked());
    trend->trigger();
    QCOMPARE(arrows(), Devices()->model()->rowCount());
    // The arrow stands beside the rate text, which stays as it was.
    QVERIFY(QRegularExpression("^[0-9]+\\.[0-9]{2}$")
                .match(Devices()->model()->index(0, rate).data().toString())
                .hasMatch());

    Restart();
    QVERIFY(Find<QMenu>("deviceMenu")->findChild<QAction*>("rateTrend")->isChecked());
    QCOMPARE(arrows(), 0);  // a new window starts its 10 minutes afresh
    f.RunCycles(30);
    QCOMPARE(arrows(), Devices()->model()->rowCount());
  }
};

QTEST_MAIN(MainPageTest)
#include "main_page_test.moc"
