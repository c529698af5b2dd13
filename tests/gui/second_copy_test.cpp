// A second copy while another holds the single-instance lock of the same data folder (the CLI or
// another window): the start-up step the program runs shows the
// refusal box with the product name, and nothing is written to the data folder.
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QtTest>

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
    const qs::LockOutcome outcome = qs::TakeSingleInstanceLock(options.dataFolder);
    ::close(release[1]);
    ::waitpid(child, nullptr, 0);

    QCOMPARE(outcome.state, qs::LockState::HeldElsewhere);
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
};

QTEST_MAIN(SecondCopyTest)
#include "second_copy_test.moc"
