// A second copy while another holds the single-instance lock of the same data folder: a running
// window that answers on the hand-over socket is raised and focused, and the second copy ends
// without a box; a holder that does not answer (the CLI, a hung window) gets the refusal box with
// the product name, and nothing is written to the data folder.
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QtTest>

#include "desktop/app/raise_requests.h"
#include "frontend/startup.h"
#include "platform/instance_lock.h"
#include "store/branding_profile.h"
#include "tests/gui/support/gui_fixture.h"

using qs::test::GuiFixture;

class SecondCopyTest : public QObject {
  Q_OBJECT

 private:
  GuiFixture f;

 private slots:
  void init() { f.Reset("second-copy"); }
  void cleanup() { f.Restore(); }

  void refusedWithTheBoxAndNoFileWritten() {
    qs::StartupOptions options;
    options.simulate = true;
    options.dataDir = f.folder + "/data";
    QVERIFY(qs::PrepareDataFolder(options, true).empty());
    int ready[2];
    int release[2];
    QVERIFY(::pipe(ready) == 0 && ::pipe(release) == 0);
    const pid_t child = ::fork();
    if (child == 0) {  // the first copy: holds the lock until the test lets it go
      ::close(ready[0]);
      ::close(release[1]);
      int holder = 0;
      std::string error;
      const char taken =
          qs::TakeInstanceLock(options.dataFolder, holder, error) == qs::LockState::Taken ? 1 : 0;
      [[maybe_unused]] ssize_t io = ::write(ready[1], &taken, 1);
      char byte = 0;
      io = ::read(release[0], &byte, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char taken = 0;
    QCOMPARE(::read(ready[0], &taken, 1), ssize_t{1});
    QCOMPARE(taken, char{1});

    qs::LoadProfile(options);
    const qs::LockOutcome outcome = qs::TakeSingleInstanceLock(options.dataFolder, true);
    ::close(release[1]);
    ::waitpid(child, nullptr, 0);

    QCOMPARE(outcome.state, qs::LockState::HeldElsewhere);
    QVERIFY(!outcome.raised);
    QCOMPARE(static_cast<int>(f.notice.messages.size()), 1);
    QCOMPARE(f.notice.messages[0].text,
             std::string("Quillstream Utility is already running.\nOnly one copy can run at a "
                         "time."));
    QCOMPARE(f.notice.messages[0].caption, std::string("Attention!"));
    QCOMPARE(f.notice.messages[0].icon, qs::NoticeIcon::Error);
    // Only the first copy's lock file is there.
    QCOMPARE(QDir(QString::fromStdString(options.dataFolder))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("quillstream.lock")});
  }

  void aSecondLaunchRaisesTheRunningWindow() {
    qs::StartupOptions options;
    options.dataDir = f.folder + "/data";
    QVERIFY(qs::PrepareDataFolder(options, true).empty());
    int holder = 0;
    std::string error;
    QCOMPARE(qs::TakeInstanceLock(options.dataFolder, holder, error), qs::LockState::Taken);
    QWidget window;
    QWidget other;
    window.show();
    window.showMinimized();
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    qs::RaiseRequests requests(window);
    QSignalSpy raised(&requests, &qs::RaiseRequests::raised);
    QVERIFY2(requests.Listen(options.dataFolder, error), error.c_str());

    // The program itself, launched a second time on the same folder: a refusal box would keep it
    // open (nobody answers it here), so ending at all, with 0, means it showed none.
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(environment);
    second.start(QCoreApplication::applicationDirPath() + "/quillstream",
                 {"--data-dir", QString::fromStdString(options.dataFolder)});
    QVERIFY(second.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(raised.count(), 1);
    QVERIFY(!window.isMinimized());
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    QVERIFY(f.notice.messages.empty());
  }
};

QTEST_MAIN(SecondCopyTest)
#include "second_copy_test.moc"
