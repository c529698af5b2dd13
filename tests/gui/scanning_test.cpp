// The scan cycle seen from the window: losing the local device while About is shown, autoScan
// off with its requested cycles, the AutoScan box, and the save when the window closes.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include "desktop/engine_host/engine_host.h"
#include "engine/model/records.h"
#include "platform/program_version.h"
#include "sim/sim_config.h"
#include "store/branding_profile.h"
#include "store/device_database.h"
#include "tests/gui/support/gui_fixture.h"

using qs::test::GuiFixture;

class ScanningTest : public QObject {
  Q_OBJECT

 private:
  GuiFixture f;
  std::unique_ptr<qs::DesktopWindow> window;

  template <typename T>
  T* Find(const char* name) {
    return qs::test::Find<T>(*window, name);
  }
  int Rows(const char* list) { return Find<QTableView>(list)->model()->rowCount(); }
  void ShowTab(int index) {
    Find<QTabWidget>("tabs")->setCurrentIndex(index);
    QApplication::processEvents();
  }

 private slots:
  void init() { f.Reset("scanning"); }
  void cleanup() {
    if (window) f.Close(window);
    f.Restore();
  }

  void unpluggingTheLocalDeviceTellsOnceAndReplugBringsTheRowsBack() {
    auto network = f.InstallSim();
    window = f.Open();
    f.RunCycles(1);
    QCOMPARE(Rows("id1062"), 5);
    ShowTab(1);
    const uint8_t local[6] = {0x00, 0x50, 0xC2, 0x4A, 0x10, 0x01};
    QVERIFY(network->SetPlugged(local, false));
    f.RunCycles(3);
    QCOMPARE(static_cast<int>(f.notice.messages.size()), 1);
    QCOMPARE(f.notice.messages[0].text, std::string("HomePlug Adapter NOT DETECTED"));
    QCOMPARE(f.notice.messages[0].caption, std::string("Problem Occurred"));
    QCOMPARE(Rows("id1062"), 0);
    QCOMPARE(Rows("id1061"), 0);

    QVERIFY(network->SetPlugged(local, true));
    f.RunCycles(3);
    QCOMPARE(Rows("id1061"), 1);
    QCOMPARE(Rows("id1062"), 5);
    QCOMPARE(static_cast<int>(f.notice.messages.size()), 1);
  }

  void autoscanOffRunsRequestedCyclesOnlyUntilTheBoxIsTicked() {
    f.InstallSim();
    qs::Profile().autoScan = 0;
    window = f.Open();
    f.RunCycles(5);
    QCOMPARE(f.CyclesEnded(), 1);  // the start's requested cycle, and nothing after it
    QCOMPARE(Find<QLabel>("id1083")->text(), QString(" Autoscan Off "));
    QCOMPARE(Rows("id1062"), 5);

    Find<QPushButton>("id1068")->click();
    f.RunCycles(5);
    QCOMPARE(f.CyclesEnded(), 2);

    ShowTab(2);
    auto* box = Find<QCheckBox>("id1010");
    QVERIFY(!box->isChecked());
    box->click();
    QVERIFY(box->isChecked());
    QCOMPARE(qs::Profile().autoScan, int16_t{1});
    f.RunCycles(3);
    QCOMPARE(f.CyclesEnded(), 5);
    box->click();  // off again: the cycle pauses at once
    f.RunCycles(3);
    QVERIFY(f.CyclesEnded() <= 6);
  }

  // The box shows each click at once and keeps it until the engine has answered every click: a
  // snapshot taken before a click, or the answer to an earlier click, never sets it back.
  void theAutoScanBoxKeepsTheUsersClicks() {
    f.InstallSim();
    window = f.Open();
    ShowTab(2);
    qs::SnapshotPtr last;
    QObject listening;
    connect(&window->Host(), &qs::EngineHost::snapshotReady, &listening,
            [&last](const qs::SnapshotPtr& snapshot) { last = snapshot; });
    window->Host().Post([] {});
    const qs::SnapshotPtr beforeClicking = last;
    QVERIFY(beforeClicking->autoScanTicked);
    auto* box = Find<QCheckBox>("id1010");
    QVERIFY(box->isChecked());
    QSignalSpy toggled(box, &QCheckBox::toggled);

    box->click();
    emit window->Host().snapshotReady(beforeClicking);
    QVERIFY(!box->isChecked());
    box->click();
    box->click();
    QApplication::processEvents();  // the three answers: off, on, off
    QCOMPARE(toggled.count(), 3);   // the clicks' own
    QVERIFY(!box->isChecked());
    QCOMPARE(qs::Profile().autoScan, int16_t{0});
  }

  void aboutShowsTheProfileTextsAndAnyNonZeroAutoScanTicks() {
    f.InstallSim();
    qs::Profile().autoScan = 2;
    window = f.Open();
    ShowTab(2);
    QCOMPARE(Find<QLabel>("id1096")->text(), QString("Quillstream Utility"));
    // The build's own version and release date, as --version and the report give them.
    QCOMPARE(Find<QLabel>("id1098")->text(), QString(QS_VERSION));
    QCOMPARE(Find<QLabel>("id1097")->text(), QString("Released: " QS_RELEASE_DATE_TEXT));
    QCOMPARE(Find<QLabel>("id1094")->text(),
             QString("Quillstream Utility, Copyright (C) Morvaine. License: GNU GPL v3."));
    QVERIFY(Find<QCheckBox>("id1010")->isChecked());
    QVERIFY(!Find<QCheckBox>("id1011")->isVisibleTo(&window->Sheet()));
    QVERIFY(!Find<QPushButton>("id1093")->isVisibleTo(&window->Sheet()));
    QCOMPARE(Find<QLabel>("id1094")->textFormat(), Qt::PlainText);
  }

  void closingSavesTheNamesGivenWhileAnotherPageWasShown() {
    f.InstallSim();
    window = f.Open();
    ShowTab(1);  // leaving Main saved nothing yet: no entries
    QVERIFY(!QFile::exists(QString::fromStdString(qs::DatabaseFileName())));
    f.RunCycles(1);
    QCOMPARE(qs::Database().count, 5);
    f.Close(window);
    const std::string name = qs::DatabaseFileName();
    QFile file(QString::fromStdString(name));
    QVERIFY(file.exists());
    QCOMPARE(file.size(), static_cast<qint64>(qs::DatabaseFileSize(5)));
  }
};

QTEST_MAIN(ScanningTest)
#include "scanning_test.moc"
