// The program told to end from outside while it waits for the user or works: a signal while the
// engine's "Problem Occurred" box is open, a signal during Set All Devices, and the display
// connection breaking. Each time the open box gets its safe answer, the engine finishes its step,
// the database is saved and the program ends; a program still waiting for its engine after 3 s
// would end itself with exit code 1 (and take the test with it).
#include "desktop/app/program_end.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>

#include "crypto/key_derivation.h"
#include "desktop/notice/notice_presenter.h"
#include "desktop/notice/qt_notice.h"
#include "engine/model/device_model.h"
#include "platform/timer.h"
#include "protocol/field_text.h"
#include "store/database_codec.h"
#include "store/device_database.h"
#include "store/store_state.h"
#include "tests/gui/support/gui_fixture.h"
#include "tests/support/stored_database.h"

using qs::test::GuiFixture;
using qs::test::kSimRemotes;
using qs::test::ReadStoredDatabase;
using qs::test::SimRemote;
using qs::test::StoredDatabase;

namespace {

constexpr int kPrivacyTab = 1;
const char* const kOurNet = "Our home net";

// Shows the real boxes and records what was asked; the test's hook runs as each box opens.
class WatchedPresenter : public qs::NoticePresenter {
 public:
  qs::NoticeAnswer Ask(const qs::NoticeRequest& request) override {
    asks.append(request.caption + ": " + request.text);
    if (onOpen) QTimer::singleShot(0, onOpen);
    answers.append(qs::NoticePresenter::Ask(request));
    return answers.back();
  }
  QStringList asks;
  QList<qs::NoticeAnswer> answers;
  std::function<void()> onOpen;
};

}  // namespace

class ProgramEndTest : public QObject {
  Q_OBJECT

 private:
  GuiFixture f;
  std::shared_ptr<qs::SimNetwork> network;
  WatchedPresenter presenter;
  std::unique_ptr<qs::QtNotice> notice;
  std::unique_ptr<qs::DesktopWindow> window;
  std::unique_ptr<qs::ProgramEnd> end;

  // The program as its main puts it together, on the engine thread and the monotonic clock.
  void Open() {
    qs::SetClock(nullptr);
    network = f.InstallSim();
    notice = std::make_unique<qs::QtNotice>(presenter);
    qs::SetUserNotice(notice.get());
    window = std::make_unique<qs::DesktopWindow>(qs::EngineHost::Mode::Threaded);
    presenter.SetWindow(&window->Sheet());
    connect(&presenter, &qs::NoticePresenter::progressText, &window->Sheet(),
            &qs::PropertySheet::ShowProgress);
    end = std::make_unique<qs::ProgramEnd>(*window, *notice);
    window->Sheet().show();
  }
  int Rows() { return qs::test::Find<QTableView>(*window, "id1062")->model()->rowCount(); }
  bool OnNetwork(const uint8_t mac[6], const char* name) {
    return network->FindDevice(mac)->networkKey == qs::KeyOf(name);
  }

 private slots:
  void init() { f.Reset("program-end"); }
  void cleanup() {
    end.reset();
    window.reset();
    qs::SetUserNotice(nullptr);
    notice.reset();
    presenter.onOpen = nullptr;
    disconnect(&presenter, nullptr, nullptr, nullptr);
    qs::SetTimerService(nullptr);
    f.Restore();
  }

  void aSignalWhileTheEnginesBoxIsOpenAnswersItSavesAndEnds() {
    QFile damaged("history.sqlite");
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    presenter.onOpen = [] { ::raise(SIGTERM); };
    Open();
    QSignalSpy finished(window.get(), &qs::DesktopWindow::finished);

    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QCOMPARE(presenter.asks.size(), 1);
    QVERIFY(presenter.asks[0].startsWith("Problem Occurred: "));
    QCOMPARE(presenter.answers, QList<qs::NoticeAnswer>{qs::NoticeAnswer::Ok});
    const StoredDatabase stored = ReadStoredDatabase(qs::DatabaseFileName());
    QVERIFY(stored.complete);
    QCOMPARE(stored.database->count, 5);
  }

  void aSignalDuringSetAllDevicesEndsAfterTheDeviceInHandWithTheNameSaved() {
    Open();
    QSignalSpy finished(window.get(), &qs::DesktopWindow::finished);
    QTRY_COMPARE_WITH_TIMEOUT(Rows(), 5, 30000);
    window->Host().Post([] {
      for (const SimRemote& remote : kSimRemotes)
        qs::SetFieldText(qs::Database().entries[qs::FindEntryByMac(remote.mac) - 1].password,
                         remote.password);
    });
    auto* tabs = qs::test::Find<QTabWidget>(*window, "tabs");
    tabs->setCurrentIndex(kPrivacyTab);
    QWidget* page = tabs->widget(kPrivacyTab);
    auto* name = page->findChild<QLineEdit*>("id1028");
    QTRY_COMPARE_WITH_TIMEOUT(name->text(), QString("HomePlug"), 30000);
    connect(&presenter, &qs::NoticePresenter::progressText, this,
            [](const void*, const QString& text) {
              if (text.startsWith("Setting device 4 of 5")) ::raise(SIGTERM);
            });
    name->setText(kOurNet);
    page->findChild<QPushButton*>("id1081")->click();

    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    // The engine may have begun the fifth device before the window thread heard of the fourth;
    // either way the database says where every device went.
    for (int i = 0; i < 4; ++i) QVERIFY(OnNetwork(kSimRemotes[i].mac, kOurNet));
    QVERIFY(OnNetwork(qs::test::kSimLocalMac, kOurNet));
    const StoredDatabase stored = ReadStoredDatabase(qs::DatabaseFileName());
    QVERIFY(stored.complete);
    QCOMPARE(qs::FieldText(stored.engine->tables[stored.engine->selectedAdapter].networkName),
             std::string(kOurNet));
    for (const SimRemote& remote : kSimRemotes)
      QCOMPARE(stored.Network(remote.mac),
               std::string(OnNetwork(remote.mac, kOurNet) ? kOurNet : "HomePlug"));
  }

  // The real program on Xvfb. Its database knows the five devices' slots but names only one, so
  // the other four are named at start-up; a scan period of 200 keeps the first cycle's save a
  // minute away, and only the end's save can put them on disk.
  void theDisplayGoneSavesAndEnds() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) QSKIP("SKIPPED: Xvfb is not installed");
    const QString build = qEnvironmentVariable("QS_BUILD_DIR");
    if (build.isEmpty()) QSKIP("SKIPPED: QS_BUILD_DIR is not set (run through ctest)");
    const QString data = QString::fromStdString(f.folder) + "/data";
    QCOMPARE(QProcess::execute(build + "/quillstream-cli",
                               {"--data-dir", data, "profile", "--scan-period", "200"}),
             0);
    auto engine = std::make_unique<qs::EngineState>();
    auto database = std::make_unique<qs::DeviceDatabase>(qs::InitialDatabase());
    for (qs::DeviceTable& table : engine->tables) qs::SetFieldText(table.networkName, "HomePlug");
    for (int i = 0; i < 5; ++i)
      std::memcpy(engine->tables[0].devices[i].mac, kSimRemotes[i].mac, 6);
    std::memcpy(database->entries[0].mac, kSimRemotes[0].mac, 6);
    qs::SetFieldText(database->entries[0].name, "Kitchen");
    database->count = 1;
    const std::vector<uint8_t> image = qs::EncodeDatabase(*engine, *database);
    const QString stored = data + "/Quillstream Utility.data";
    QFile file(stored);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size()));
    file.close();

    int display = 90;
    while (QFile::exists(QString("/tmp/.X%1-lock").arg(display))) ++display;
    QProcess xvfb;
    xvfb.start("Xvfb", {QString(":%1").arg(display), "-nolisten", "tcp"});
    QVERIFY(xvfb.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString("/tmp/.X11-unix/X%1").arg(display)), 10000);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString(":%1").arg(display));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    program.setProcessEnvironment(environment);
    program.start(build + "/quillstream", {"--simulate", "--data-dir", data});
    QVERIFY(program.waitForStarted());
    // The history file is opened as the engine starts; the names follow within milliseconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data + "/history.sqlite"), 30000);
    QTest::qWait(1000);
    xvfb.terminate();
    QVERIFY(xvfb.waitForFinished(10000));

    QVERIFY(program.waitForFinished(10000));
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitCode(), 1);  // the platform's exit once the connection broke
    QVERIFY2(!errors.contains("did not stop in time"), qPrintable(errors));
    QVERIFY2(errors.contains("X11 connection broke"), qPrintable(errors));
    const StoredDatabase saved = ReadStoredDatabase(stored.toStdString());
    QVERIFY(saved.complete);
    QCOMPARE(saved.database->count, 5);
    QCOMPARE(qs::FieldText(saved.database->entries[0].name), std::string("Kitchen"));
  }
};

QTEST_MAIN(ProgramEndTest)
#include "program_end_test.moc"
