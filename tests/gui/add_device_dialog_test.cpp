// The Add Device to Network dialog: its defaults and selection, the refusals in their order with
// the dialog staying open, the keyboard, and a device of another network added by its password:
// the dialog stays open through the add, showing its progress texts, then ends; the device gets
// its entry and joins our network. Engine inline on the virtual clock.
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "desktop/pages/engine_dialog.h"
#include "engine/model/records.h"
#include "sim/sim_config.h"
#include "store/device_database.h"
#include "tests/gui/support/dialog_test_base.h"

using qs::test::GuiFixture;

namespace {

// A sixth device, on the neighbours' network: not listed until it is added by its password.
const uint8_t kNeighbourMac[6] = {0x00, 0x50, 0xC2, 0x4A, 0x10, 0x07};
const char* const kNeighbourPassword = "HJKL-2345-MNPQ-6789";

// The neighbour starts as a copy of the first remote device, so only its address, password and
// network name set it apart. The different network name is what keeps it out of the list.
qs::SimConfig NetworkWithANeighbour() {
  qs::SimConfig config = qs::DefaultSimConfig();
  qs::SimDeviceConfig neighbour = config.remotes[0];
  std::copy(std::begin(kNeighbourMac), std::end(kNeighbourMac), neighbour.mac.begin());
  neighbour.password = kNeighbourPassword;
  neighbour.networkName = "Next door";
  config.remotes.push_back(neighbour);
  return config;
}

}  // namespace

// Qt Test calls init and cleanup around each test slot, so every test opens its own window on the
// network with the neighbour in it.
class AddDeviceDialogTest : public qs::test::DialogTestBase {
  Q_OBJECT

 private:
  // Looks in the dialog that is open now, so a test must have opened one first.
  QLineEdit* Edit(int id) { return Dialog()->findChild<QLineEdit*>(QString("id%1").arg(id)); }
  qs::EngineDialog* Open() { return Press(1082); }
  // Types the name and password and presses Enter.
  void Confirm(const QString& name, const QString& password) {
    // setText replaces the whole default text. Enter goes to the password box, and Settle lets the
    // outcome arrive, so callers can check messages and the dialog straight afterwards.
    Edit(1088)->setText(name);
    Edit(1013)->setText(password);
    QTest::keyClick(Edit(1013), Qt::Key_Return);
    Settle();
  }

 private slots:
  void init() {
    OpenWindow("add-device-dialog", NetworkWithANeighbour());
    // Five rows, although six remote devices are simulated: the neighbour is left out.
    QCOMPARE(Devices()->model()->rowCount(), 5);
  }
  void cleanup() { CloseWindow(); }

  void opensWithItsDefaultsSelectedEveryTime() {
    // The first pass types another name and cancels; the second proves that neither that text nor
    // the scan pause is carried over.
    for (int opening = 0; opening < 2; ++opening) {
      qs::EngineDialog* dialog = Open();
      QVERIFY(dialog != nullptr);
      QCOMPARE(dialog->windowTitle(), QString("Add Device to Network"));
      QVERIFY(dialog->isModal());
      // The selection covers the whole default, so the first key typed replaces it.
      QCOMPARE(Edit(1088)->selectedText(), QString("Name"));
      QCOMPARE(Edit(1013)->selectedText(), QString("RGQX-LTHF-QPHR-NIDX"));
      QCOMPARE(dialog->focusWidget(), Edit(1088));
      QVERIFY(dialog->findChild<QPushButton*>("id1")->isDefault());
      QCOMPARE(qs::Engine().scanPaused, 1);
      Edit(1088)->setText("Something else");
      dialog->findChild<QPushButton*>("id2")->click();
      Settle();
      QVERIFY(Dialog() == nullptr);
      QCOMPARE(qs::Engine().scanPaused, 0);
    }
    QVERIFY(notice.messages.empty());
  }

  void refusalsComeInOrderAndKeepTheDialogOpen() {
    // Two stored names: "Lounge", and one of 31 characters that a longer typed name cuts to.
    const QString longName = QString(31, 'L');
    // Entries 0 and 1 are overwritten below, so both must already be in use.
    QCOMPARE(qs::Database().count, 5);
    std::strcpy(qs::Database().entries[0].name, "Lounge");
    std::strcpy(qs::Database().entries[1].name, longName.toLatin1().constData());
    notice.messages.clear();
    struct Case {
      QString name, password;
      std::string text, caption;
      bool owned;
    };
    // Has letters outside Latin-1. As a name it is refused with the same box as an empty one.
    const QString foreign = QString::fromUtf8("Łódź");
    const std::string invalid =
        "The Device Password Entered is Invalid.\nPlease check it and try again.";
    // The name is judged before the password: "ab" is no valid password, yet the first four cases
    // complain about the name. "lounge" passes beside the stored "Lounge", so case counts. The 34
    // characters of longName + "xyz" are cut to 31 and then match entry 1. The untouched default
    // password counts as none entered.
    const Case cases[] = {
        {"", "ab", "Please enter another name.", "Attention!", true},
        {foreign, "ab", "Please enter another name.", "Attention!", true},
        {"Lounge", "ab", "Please enter another name.", "Attention!", false},
        {longName + "xyz", "ab", "Please enter another name.", "Attention!", false},
        {"lounge", "RGQX-LTHF-QPHR-NIDX", "Please enter a Password.", "Attention!", true},
        {"lounge", "abc", invalid, "Invalid Entry", false},
        {"lounge", foreign + foreign, invalid, "Invalid Entry", false},
    };
    qs::EngineDialog* dialog = Open();
    // Counted after the dialog is open, so that only frames sent by the refused attempts could
    // change it.
    const size_t framesBefore = network->ReceivedFrames().size();
    for (const Case& c : cases) {
      notice.messages.clear();
      Confirm(c.name, c.password);
      // The same pointer as before: the dialog stayed open rather than being closed and opened
      // again.
      QCOMPARE(Dialog(), dialog);
      QVERIFY(dialog->isVisible());
      QVERIFY(!dialog->Checking());
      QCOMPARE(notice.messages.size(), size_t{1});
      QCOMPARE(notice.messages[0].text, c.text);
      QCOMPARE(notice.messages[0].caption, c.caption);
      QCOMPARE(notice.messages[0].owner != nullptr, c.owned);
      QCOMPARE(qs::Engine().scanPaused, 1);
    }
    QCOMPARE(network->ReceivedFrames().size(), framesBefore);
    QCOMPARE(qs::Database().count, 5);
    QTest::keyClick(Edit(1088), Qt::Key_Escape);
    Settle();
    QVERIFY(Dialog() == nullptr);
    QCOMPARE(qs::Engine().scanPaused, 0);
  }

  void keyboardFollowsTheTemplate() {
    qs::EngineDialog* dialog = Open();
    dialog->activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, so the Tab
    // presses below need this wait.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(QApplication::focusWidget(), Edit(1088));
    // The last entry is the starting box again, which shows that Tab goes round in a circle.
    QWidget* expected[] = {Edit(1013), dialog->findChild<QPushButton*>("id1"),
                           dialog->findChild<QPushButton*>("id2"), Edit(1088)};
    for (QWidget* next : expected) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(Edit(1088), Qt::Key_Escape);
    Settle();
    QVERIFY(Dialog() == nullptr);
    QCOMPARE(qs::Engine().scanPaused, 0);
  }

  void deviceOfAnotherNetworkIsAddedByItsPassword() {
    QVERIFY(!GuiFixture::Column(Devices(), 1).contains("00:50:C2:4A:10:07"));
    // A password no device has: the dialog ends all the same, the add finds nothing.
    QVERIFY(Open() != nullptr);
    Confirm("Garage", "ZZZZ-ZZZZ-ZZZZ-ZZZZ");
    QVERIFY(Dialog() == nullptr);
    // The dialog is gone by now; this recorded value shows it was still open when the message box
    // appeared.
    QCOMPARE(notice.dialogOpenAtBox, std::vector<bool>{true});
    QCOMPARE(notice.progressShown.value(0), QString("Please be patient, this may take some time."));
    QCOMPARE(notice.messages.size(), size_t{1});
    QCOMPARE(notice.messages[0].text,
             std::string("A Device With The Entered Password Was Not Detected. \nPlease Check The "
                         "Password and Check Your Device Connection."));
    QCOMPARE(notice.messages[0].caption, std::string("Attention!"));
    // Positions count from 1, and 0 means there is no such entry.
    QCOMPARE(qs::FindEntryByName("Garage"), 0);
    QCOMPARE(qs::Database().count, 5);
    // Empties the records of the failed attempt, so the counts below belong to the second add
    // alone.
    notice.messages.clear();
    notice.dialogOpenAtBox.clear();
    notice.progressShown.clear();
    notice.events.clear();

    qs::EngineDialog* dialog = Open();
    // Must be attached before Confirm, because the dialog finishes inside that call.
    QSignalSpy finished(dialog, &QDialog::finished);
    // Typed as "hjkl2345mnpq6789"; the entry checked below holds the upper-case form with dashes.
    Confirm("Garage", QString(kNeighbourPassword).toLower().remove('-'));
    QCOMPARE(finished.count(), 1);
    // 0 is QDialog::Rejected, even though the add succeeds, so the dialog's result does not tell
    // success from failure.
    QCOMPARE(finished[0][0].toInt(), 0);
    QVERIFY(Dialog() == nullptr);
    // The add ran with the dialog open as its progress window, then showed its own message.
    QCOMPARE(notice.messages.size(), size_t{1});
    QCOMPARE(notice.messages[0].text, std::string("Device was added to your network."));
    QCOMPARE(notice.messages[0].caption, std::string("Success"));
    QCOMPARE(notice.dialogOpenAtBox, std::vector<bool>{true});
    QStringList sent;
    // rfind from position 0 matches only at the start of the event; substr(9) then drops the nine
    // characters of "progress:".
    for (const std::string& event : notice.events)
      if (event.rfind("progress:", 0) == 0) sent << QString::fromStdString(event.substr(9));
    QVERIFY(sent.size() >= 2);
    // Only the first two texts are fixed here; more may follow them.
    QCOMPARE(sent.mid(0, 2),
             QStringList({"Please be patient, this may take some time.", "Working..."}));
    QCOMPARE(notice.progressShown, sent);  // each in the dialog's own line

    const int position = qs::FindEntryByName("Garage");
    QVERIFY(position != 0);
    const qs::DeviceEntry& entry = qs::Database().entries[position - 1];
    QVERIFY(std::equal(std::begin(kNeighbourMac), std::end(kNeighbourMac), entry.mac));
    QCOMPARE(QString(entry.password), QString(kNeighbourPassword));
    // The entry carries our network's name, not the "Next door" the device came from.
    QCOMPARE(QString(entry.network), QString("HomePlug"));
    QFile file(QString::fromStdString(qs::DatabaseFileName()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("Garage"));
    const qs::SimDevice* local = network->LocalDevice(0);
    // Compares the keys held by the simulated devices themselves, so the join is proved apart from
    // the database entry.
    QVERIFY(network->FindDevice(kNeighbourMac)->networkKey == local->networkKey);
    QCOMPARE(qs::Engine().scanPaused, 0);

    f.RunCycles(2);
    const int row = GuiFixture::Column(Devices(), 1).indexOf("00:50:C2:4A:10:07");
    // indexOf gives -1 for a missing address, which must not reach the index below.
    QVERIFY(row >= 0);
    QCOMPARE(GuiFixture::Column(Devices(), 0)[row], QString("Garage"));
  }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(AddDeviceDialogTest)
#include "add_device_dialog_test.moc"
