// The Set Device Password dialog: refused without a selected device; opened on the selected one
// with its caption line and stored password; OK checks the password on the simulated device with
// the progress texts in control 1099 and records the outcome in the entry, the file and the row;
// Cancel and Esc change nothing; the keyboard works as in the template. Engine inline on the
// virtual clock, and once on its own thread in real time.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "desktop/notice/notice_presenter.h"
#include "desktop/notice/qt_notice.h"
#include "desktop/pages/engine_dialog.h"
#include "engine/model/records.h"
#include "platform/timer.h"
#include "store/device_database.h"
#include "tests/gui/support/dialog_test_base.h"

using qs::test::GuiFixture;

namespace {

// The device that nearly every test picks. Its text form serves both as the key for the database
// entry and as the value searched for in the table's MAC column.
const char* const kMac = qs::test::kSimRemoteMacText;

// Reads the whole file anew on each call, so it shows what was saved and not what is in memory. A
// file that cannot be opened gives empty bytes, and a search in them fails.
QByteArray FileBytes() {
  QFile file(QString::fromStdString(qs::DatabaseFileName()));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers boxes at once on the window thread and records them.
class AnsweringPresenter : public qs::NoticePresenter {
 public:
  // No box is opened, so no modal loop holds up the test. Caption and text are joined into one
  // string, such as "Success: Password Verified as correct."
  qs::NoticeAnswer Ask(const qs::NoticeRequest& request) override {
    asks << request.caption + ": " + request.text;
    return qs::NoticeAnswer::Ok;
  }
  QStringList asks;
};

}  // namespace

// The tests act through the sheet's own controls and compare the outcome in up to four places: the
// recorded notices, the entry in memory, the database file and the table cell. The window, network
// and notice recorder come from the base class, and init opens a window for each test.
class PasswordDialogTest : public qs::test::DialogTestBase {
  Q_OBJECT

 private:
  // Gives -1 when the device is not listed. The model then has no valid index for the row, so the
  // cell text reads as empty.
  int RowOf(const QString& mac) { return GuiFixture::Column(Devices(), 1).indexOf(mac); }
  // HeaderOrder lists the titles as they stand on screen, so the position found is a visual one.
  // It has to go through logicalIndex before the model can be asked for the cell.
  QString PasswordCell(const QString& mac) {
    const int column = GuiFixture::HeaderOrder(Devices()).indexOf("Password");
    const int logical = Devices()->horizontalHeader()->logicalIndex(column);
    return Devices()->model()->index(RowOf(mac), logical).data().toString();
  }
  // Positions count from 1 and 0 means not found, hence the subtraction. The reference points into
  // the live database, so a test can plant a password through it before opening the dialog.
  qs::DeviceEntry& Entry() {
    const int position = qs::FindEntryByMacText(kMac);
    Q_ASSERT(position != 0);
    return qs::Database().entries[position - 1];
  }
  // Needs an open dialog, as the result of Dialog() is used unchecked.
  QLineEdit* Edit() { return Dialog()->findChild<QLineEdit*>("id1013"); }
  // Selects the device's row (when given) and presses "Enter Password".
  qs::EngineDialog* Open(const QString& mac = kMac) {
    // An empty text leaves the selection as it is, which is how the refusal test presses the
    // button with nothing selected.
    if (!mac.isEmpty())
      Devices()->selectionModel()->setCurrentIndex(
          Devices()->model()->index(RowOf(mac), 0),
          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return Press(1087);
  }
  // Types `password` and presses Enter; the check runs and the dialog ends.
  void Confirm(const QString& password) {
    // setText replaces whatever the dialog had filled in from the entry. If the password is
    // refused, the dialog is still open when this returns.
    Edit()->setText(password);
    QTest::keyClick(Edit(), Qt::Key_Return);
    Settle();
  }

 private slots:
  void init() {
    OpenWindow("password-dialog");
    QCOMPARE(Devices()->model()->rowCount(), 5);
  }
  void cleanup() { CloseWindow(); }

  void withoutASelectedDeviceOnlyTheRefusalShows() {
    QVERIFY(!Devices()->selectionModel()->hasSelection());
    QVERIFY(Open(QString()) == nullptr);
    QCOMPARE(notice.messages.size(), size_t{1});
    QCOMPARE(notice.messages[0].text,
             std::string("Please select a device first by clicking on it."));
    QCOMPARE(notice.messages[0].caption, std::string("Attention!"));
    QCOMPARE(notice.messages[0].icon, qs::NoticeIcon::Warning);
    QVERIFY(notice.messages[0].owner != nullptr);
    // The refusal comes without leaving the scan paused.
    QCOMPARE(qs::Engine().scanPaused, 0);
  }

  void rightPasswordInLowerCaseIsStoredInTheFormThatWorked() {
    std::strcpy(Entry().password, "Not abcdefgh");
    qs::EngineDialog* dialog = Open();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowTitle(), QString("Set Device Password"));
    QVERIFY(dialog->isModal());
    const QString name = Devices()->model()->index(RowOf(kMac), 0).data().toString();
    QCOMPARE(dialog->findChild<QLabel*>("id1088")->text(), name + "  (" + kMac + ")");
    QCOMPARE(dialog->findChild<QLabel*>("id1099")->text(), QString());
    // The edit box shows the password without the failed check's prefix, all selected; the
    // entry keeps the recorded outcome until OK.
    QCOMPARE(Edit()->text(), QString("abcdefgh"));
    QCOMPARE(Edit()->selectedText(), QString("abcdefgh"));
    QCOMPARE(dialog->focusWidget(), Edit());
    QCOMPARE(QString(Entry().password), QString("Not abcdefgh"));
    // The pause lasts as long as the dialog. Every way out has to bring it back to 0, which the
    // tests check after OK, Cancel and Esc.
    QCOMPARE(qs::Engine().scanPaused, 1);

    // The spy keeps the result, which is read after the dialog is gone.
    QSignalSpy finished(dialog, &QDialog::finished);
    Confirm("abcdefghijklmnop");
    QCOMPARE(notice.progressShown,
             QStringList({"Please be patient, this may take some time.", "Working...",
                          "Proceeding..", "Completing...", "Completing..."}));
    QCOMPARE(notice.messages.size(), size_t{1});
    QCOMPARE(notice.messages[0].text, std::string("Password Verified as correct."));
    QCOMPARE(notice.messages[0].caption, std::string("Success"));
    QCOMPARE(notice.messages[0].icon, qs::NoticeIcon::Information);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished[0][0].toInt(), 1);
    QVERIFY(Dialog() == nullptr);
    QCOMPARE(QString(Entry().password), QString("ABCD-EFGH-IJKL-MNOP"));
    // The 16 letters typed are stored in capitals with hyphens between groups of four, 16 + 3 = 19
    // characters, and the cell shows one asterisk for each.
    QCOMPARE(PasswordCell(kMac), QString(19, '*'));
    QVERIFY(FileBytes().contains("ABCD-EFGH-IJKL-MNOP"));
    QCOMPARE(qs::Engine().scanPaused, 0);
  }

  void wrongPasswordAndSilentDeviceAreRecordedWithTheirPrefix() {
    struct Case {
      QString typed;
      bool plugged;
      std::string stored, box;
    };
    const Case cases[] = {
        {"WRONG-PASS-WORD", true, "Not WRONG-PASS-WORD",
         "The Device Password Entered is Invalid.\nPlease check it and try again."},
        {"ABCD-EFGH-IJKL-MNOP", false, "CHECK ABCD-EFGH-IJKL-MNOP",
         "Device was not detected.\nMake sure it is plugged in and try again."},
    };
    for (const Case& c : cases) {
      // The second case types the right password for an unplugged device, so its result can only
      // come from the missing answer.
      network->SetPlugged(qs::test::kSimRemoteMac, c.plugged);
      notice.messages.clear();
      QVERIFY(Open() != nullptr);
      Confirm(c.typed);
      QVERIFY(Dialog() == nullptr);
      QCOMPARE(notice.messages.size(), size_t{1});
      QCOMPARE(notice.messages[0].text, c.box);
      QCOMPARE(notice.messages[0].caption, std::string("Attention!"));
      QCOMPARE(std::string(Entry().password), c.stored);
      QVERIFY(FileBytes().contains(c.stored.c_str()));
      // Cuts after the first space: "Not WRONG-PASS-WORD" gives "Not ", and the cell must then be
      // "Not " with 15 asterisks. The prefix stays readable while the password is masked.
      const QString prefix = QString::fromStdString(c.stored.substr(0, c.stored.find(' ') + 1));
      QCOMPARE(PasswordCell(kMac), prefix + QString(c.typed.size(), '*'));
      QCOMPARE(qs::Engine().scanPaused, 0);
    }
  }

  void cancelAndEscChangeNothing() {
    std::strcpy(Entry().password, "CHECK abcd-efgh");
    // Saved first so that the file already holds the planted entry; any later difference comes
    // from the dialog.
    qs::SaveDatabase();
    const QByteArray before = FileBytes();
    for (const bool byEsc : {false, true}) {
      qs::EngineDialog* dialog = Open();
      QCOMPARE(Edit()->text(), QString("abcd-efgh"));
      Edit()->setText("ABCD-EFGH-IJKL-MNOP");
      if (byEsc)
        QTest::keyClick(Edit(), Qt::Key_Escape);
      else
        dialog->findChild<QPushButton*>("id2")->click();
      Settle();
      QVERIFY(Dialog() == nullptr);
      QCOMPARE(QString(Entry().password), QString("CHECK abcd-efgh"));
      QCOMPARE(FileBytes(), before);
      QCOMPARE(qs::Engine().scanPaused, 0);
    }
    QVERIFY(notice.messages.empty());
    QVERIFY(notice.progressShown.isEmpty());
  }

  void keyboardAndRefusedPasswords() {
    qs::EngineDialog* dialog = Open();
    // QApplication::focusWidget() only names a control of the active window, so the focus checks
    // below depend on this.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(QApplication::focusWidget(), Edit());
    auto* ok = dialog->findChild<QPushButton*>("id1");
    auto* cancel = dialog->findChild<QPushButton*>("id2");
    QVERIFY(ok->isDefault());
    QTest::keyClick(Edit(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ok);
    QTest::keyClick(ok, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), cancel);
    QTest::keyClick(cancel, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Edit());

    // Too short, too long, or holding a character the 8-bit text cannot carry: the "Invalid
    // Entry" box, nothing sent or stored, the dialog stays open.
    const size_t framesBefore = network->ReceivedFrames().size();
    for (const QString& refused :
         {QString("abc"), QString(25, 'p'), QString::fromUtf8("ŁŁŁŁ-ŁŁŁŁ")}) {
      notice.messages.clear();
      Confirm(refused);
      QCOMPARE(Dialog(), dialog);
      QVERIFY(dialog->isVisible());
      QCOMPARE(notice.messages.size(), size_t{1});
      QCOMPARE(notice.messages[0].caption, std::string("Invalid Entry"));
      QCOMPARE(notice.messages[0].icon, qs::NoticeIcon::Error);
      QVERIFY(notice.messages[0].owner == nullptr);
      QVERIFY(ok->isEnabled() && Edit()->isEnabled());
      QCOMPARE(QApplication::focusWidget(), Edit());
      // The entry had no password to begin with, so empty means that nothing was stored.
      QCOMPARE(QString(Entry().password), QString());
      QCOMPARE(qs::Engine().scanPaused, 1);
    }
    QCOMPARE(network->ReceivedFrames().size(), framesBefore);
    QTest::keyClick(Edit(), Qt::Key_Escape);
    Settle();
    QVERIFY(Dialog() == nullptr);
    QCOMPARE(qs::Engine().scanPaused, 0);
  }

  // The program's arrangement: the check runs on the engine thread while the window thread shows
  // its progress, with the dialog taking no input until it ends.
  void checkOnTheEngineThreadShowsProgressLive() {
    // The inline window from init is replaced by one whose engine has its own thread. The virtual
    // clock goes too, so the waits below are real and need time limits.
    f.Close(window);
    f.Reset("password-dialog-threaded");
    qs::SetClock(nullptr);
    network = f.InstallSim();
    AnsweringPresenter presenter;
    qs::QtNotice qtNotice(presenter);
    qs::SetUserNotice(&qtNotice);
    window = std::make_unique<qs::DesktopWindow>(qs::EngineHost::Mode::Threaded);
    connect(&presenter, &qs::NoticePresenter::progressText, &window->Sheet(),
            &qs::PropertySheet::ShowProgress);
    QStringList shown;
    QList<bool> inputTaken;
    // Connected after ShowProgress, and Qt calls slots in the order of connection, so the label
    // already holds the new text when it is read here.
    connect(&presenter, &qs::NoticePresenter::progressText, this, [&] {
      shown << Dialog()->findChild<QLabel*>("id1099")->text();
      inputTaken << Edit()->isEnabled();
    });
    window->Sheet().show();
    QTRY_COMPARE_WITH_TIMEOUT(Devices()->model()->rowCount(), 5, 30000);

    Devices()->selectionModel()->setCurrentIndex(
        Devices()->model()->index(RowOf(kMac), 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    window->Sheet().findChild<QPushButton*>("id1087")->click();
    // The engine thread has its part in opening the dialog, so it is waited for instead of
    // expected right after the click.
    QTRY_VERIFY_WITH_TIMEOUT(Dialog() != nullptr, 10000);
    QSignalSpy finished(Dialog(), &QDialog::finished);
    Edit()->setText("abcdefghijklmnop");
    QTest::keyClick(Edit(), Qt::Key_Return);
    // Enter has only started the check; its end is awaited further down, so the locked state can
    // be seen here.
    QVERIFY(Dialog()->Checking());
    QVERIFY(!Dialog()->findChild<QPushButton*>("id2")->isEnabled());
    QTest::keyClick(Dialog(), Qt::Key_Escape);  // no cancel while the check runs
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QCOMPARE(finished[0][0].toInt(), 1);
    QCOMPARE(shown, QStringList({"Please be patient, this may take some time.", "Working...",
                                 "Proceeding..", "Completing...", "Completing..."}));
    QVERIFY(!inputTaken.contains(true));
    QCOMPARE(presenter.asks, QStringList({"Success: Password Verified as correct."}));
    // The row is waited for separately, since its refresh need not arrive together with the
    // dialog's end.
    QTRY_COMPARE_WITH_TIMEOUT(PasswordCell(kMac), QString(19, '*'), 10000);

    QSignalSpy stopped(window.get(), &qs::DesktopWindow::finished);
    window->Sheet().close();
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 30000);
    // Read only after the window has reported its end, when the engine thread is no longer at work
    // on the entry.
    QCOMPARE(QString(Entry().password), QString("ABCD-EFGH-IJKL-MNOP"));
    // The window is a member and would outlive the local presenter and notice that its engine
    // uses, so it is destroyed while they still exist.
    window.reset();
    qs::SetTimerService(nullptr);
  }
};

// Runs each test slot in the order declared, with init before it and cleanup after it, also when
// the test fails.
QTEST_MAIN(PasswordDialogTest)
#include "password_dialog_test.moc"
