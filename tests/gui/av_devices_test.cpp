// HomePlug AV devices in the window, on the default simulated network with an AV local device and
// AV remote devices beside the HomePlug 1.0 ones: their rows in the Main page's list (no extra
// column: the family in the icon and in words, TX/RX in the rate cell, sorted with the 1.0
// rates), the AV local device in the local list, renaming, the Set Device Password dialog on an
// AV device and Add with an AV device password. Engine inline on the virtual clock.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include "crypto/av_keys.h"
#include "desktop/pages/engine_dialog.h"
#include "engine/av_poll.h"
#include "engine/model/records.h"
#include "sim/sim_config.h"
#include "store/av_device_entries.h"
#include "store/av_device_file.h"
#include "store/device_database.h"
#include "tests/gui/support/dialog_test_base.h"

using qs::test::GuiFixture;

namespace {

const qs::MacAddress kAvLocal = {0x00, 0xB0, 0x52, 0xAA, 0x00, 0x01};
const qs::MacAddress kLounge = {0x00, 0xB0, 0x52, 0xAA, 0x00, 0x02};
const qs::MacAddress kCellar = {0x00, 0xB0, 0x52, 0xAA, 0x00, 0x03};
const qs::MacAddress kNeighbour = {0x00, 0xB0, 0x52, 0xAA, 0x00, 0x05};
const char* const kLoungeText = "00:B0:52:AA:00:02";
const char* const kLoungePassword = "BCDF-GHJK-LMNP-QRST";
const char* const kNeighbourPassword = "FGHJ-KLMN-PQRS-TVWX";

qs::SimAvDeviceConfig AvDevice(const qs::MacAddress& mac, const char* password, uint16_t tx,
                               uint16_t rx, const char* network = "HomePlugAV") {
  qs::SimAvDeviceConfig device;
  device.mac = mac;
  device.password = password;
  device.txRateMbps = tx;
  device.rxRateMbps = rx;
  device.networkName = network;
  return device;
}

// The default network with an AV local device beside the 1.0 one, two AV devices on the public
// network and one on the neighbours'.
qs::SimConfig MixedNetwork() {
  qs::SimConfig config = qs::DefaultSimConfig();
  config.adapters[0].avLocal = AvDevice(kAvLocal, "AVLK-MNPQ-RSTU-VWXY", 0, 0);
  config.avRemotes = {AvDevice(kLounge, kLoungePassword, 480, 420),
                      AvDevice(kCellar, "CDFG-HJKL-MNPQ-RSTV", 95, 110),
                      AvDevice(kNeighbour, kNeighbourPassword, 200, 200, "Neighbours AV")};
  return config;
}

}  // namespace

class AvDevicesTest : public qs::test::DialogTestBase {
  Q_OBJECT

 private:
  QAbstractItemModel* Model() { return Devices()->model(); }
  int RowOf(const QString& mac) { return GuiFixture::Column(Devices(), 1).indexOf(mac); }
  int Column(const char* header) {
    for (int i = 0; i < Model()->columnCount(); ++i)
      if (Model()->headerData(i, Qt::Horizontal).toString() == header) return i;
    return -1;
  }
  QVariant Cell(const QString& mac, const char* header, int role = Qt::DisplayRole) {
    return Model()->index(RowOf(mac), Column(header)).data(role);
  }
  void Select(const QString& mac) {
    Devices()->selectionModel()->setCurrentIndex(
        Model()->index(RowOf(mac), 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Settle();
  }
  QLineEdit* Edit(int id) { return Dialog()->findChild<QLineEdit*>(QString("id%1").arg(id)); }
  QImage Icon(int row) {
    return Model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(24).toImage();
  }

 private slots:
  void init() {
    OpenWindow("av-devices", MixedNetwork(), [] { qs::SetAvPolling(true); });
    QCOMPARE(Model()->rowCount(), 7);
  }
  void cleanup() { CloseWindow(); }

  void avDevicesAreListedWithTheirFamilyAndBothRates() {
    // The same five columns: the family is in the icon, not in a column of its own.
    QCOMPARE(Model()->columnCount(), 5);
    QCOMPARE(Cell(kLoungeText, "Rate (Mbps)").toString(), QString("480/420"));
    QCOMPARE(Cell(kLoungeText, "Rate (Mbps)", Qt::ToolTipRole).toString(),
             QString("TX 480 Mbps, RX 420 Mbps"));
    QCOMPARE(Cell(kLoungeText, "Password").toString(), QString());  // an entry, no password yet
    QCOMPARE(Cell(kLoungeText, "Device Name", Qt::AccessibleDescriptionRole).toString(),
             QString("HomePlug AV device"));
    QCOMPARE(
        Cell(qs::test::kSimRemoteMacText, "Device Name", Qt::AccessibleDescriptionRole).toString(),
        QString("HomePlug 1.0 device"));
    // The AV icon carries its mark: it differs from the 1.0 device's icon.
    const QImage av = Icon(RowOf(kLoungeText));
    QVERIFY(!av.isNull());
    QVERIFY(av != Icon(RowOf(qs::test::kSimRemoteMacText)));
    QCOMPARE(Icon(RowOf("00:B0:52:AA:00:03")), av);
    // The neighbours' device is on another network: not listed.
    QCOMPARE(RowOf("00:B0:52:AA:00:05"), -1);

    auto* locals = window->Sheet().findChild<QTableView*>("id1061");
    QCOMPARE(GuiFixture::Column(locals, 0).last(), QString("HomePlug AV"));
    QCOMPARE(GuiFixture::Column(locals, 1).last(), QString("00:B0:52:AA:00:01"));
    QCOMPARE(window->Sheet().findChild<QLabel*>("id1090")->text(),
             QString("7 Powerline Devices detected:"));
    // Each AV device got an entry of its own, named like a new 1.0 device.
    QCOMPARE(qs::AvEntries().size(), size_t{2});
    QCOMPARE(Cell(kLoungeText, "Device Name").toString(),
             QString::fromStdString(qs::FindAvEntry(kLounge.data())->name));
  }

  void theRateColumnSortsAvDevicesByTheirTxRateAmongTheOthers() {
    const int rate = Column("Rate (Mbps)");
    for (int click = 0; click < 2; ++click) {
      Devices()->horizontalHeader()->sectionClicked(rate);
      Settle();
      std::vector<double> rates;
      for (const QString& cell : GuiFixture::Column(Devices(), rate))
        rates.push_back(cell.section('/', 0, 0).toDouble());
      QVERIFY2(std::is_sorted(rates.begin(), rates.end()) ||
                   std::is_sorted(rates.rbegin(), rates.rend()),
               qPrintable(GuiFixture::Column(Devices(), rate).join(' ')));
      // The 1.0 devices (10 Mbps) on one side, the two AV devices on the other.
      QCOMPARE(rates.front() > 50 || rates.back() > 50, true);
    }
  }

  void anAvDeviceIsRenamedInItsOwnEntry() {
    Select(kLoungeText);
    window->Sheet().findChild<QPushButton*>("id1088")->click();
    auto* editor = Devices()->findChild<QLineEdit*>("renameEditor");
    QVERIFY(editor != nullptr);
    editor->setText("Lounge");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    QVERIFY(notice.messages.empty());
    QCOMPARE(Cell(kLoungeText, "Device Name").toString(), QString("Lounge"));
    QCOMPARE(qs::FindAvEntry(kLounge.data())->name, std::string("Lounge"));
    // Names stay unique across both families.
    Select(qs::test::kSimRemoteMacText);
    window->Sheet().findChild<QPushButton*>("id1088")->click();
    editor = Devices()->findChild<QLineEdit*>("renameEditor");
    QVERIFY(editor != nullptr);
    editor->setText("Lounge");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    QCOMPARE(notice.messages.size(), size_t{1});
    QCOMPARE(notice.messages[0].text, std::string("Please enter another name."));
  }

  void thePasswordDialogChecksAnAvDevice() {
    Select(kLoungeText);
    qs::EngineDialog* dialog = Press(1087);
    QVERIFY(dialog != nullptr);
    const QString name = Cell(kLoungeText, "Device Name").toString();
    QCOMPARE(dialog->findChild<QLabel*>("id1088")->text(), name + "  (" + kLoungeText + ")");
    QCOMPARE(Edit(1013)->text(), QString());
    // Typed in lower case without dashes: the printed form worked and is kept.
    Edit(1013)->setText("bcdfghjklmnpqrst");
    QTest::keyClick(Edit(1013), Qt::Key_Return);
    Settle();
    QVERIFY(Dialog() == nullptr);
    QCOMPARE(notice.messages.size(), size_t{1});
    QCOMPARE(notice.messages[0].text, std::string("Password Verified as correct."));
    QCOMPARE(notice.progressShown.first(), QString("Please be patient, this may take some time."));
    const qs::AvDeviceEntry* entry = qs::FindAvEntry(kLounge.data());
    QCOMPARE(entry->password, std::string(kLoungePassword));
    QVERIFY(entry->verified);
    QCOMPARE(Cell(kLoungeText, "Password").toString(), QString(19, '*'));
    QVERIFY(QFile::exists(QString::fromStdString(qs::AvDeviceFileName())));

    // A wrong one is recorded as such and shown with its prefix.
    notice.messages.clear();
    Select(kLoungeText);
    QVERIFY(Press(1087) != nullptr);
    QCOMPARE(Edit(1013)->text(), QString(kLoungePassword));
    Edit(1013)->setText("BCDF-GHJK-LMNP-QRSX");
    QTest::keyClick(Edit(1013), Qt::Key_Return);
    Settle();
    QCOMPARE(notice.messages.size(), size_t{1});
    QCOMPARE(notice.messages[0].caption, std::string("Attention!"));
    QCOMPARE(Cell(kLoungeText, "Password").toString(), QString("Not ") + QString(19, '*'));
    QVERIFY(!qs::FindAvEntry(kLounge.data())->verified);
  }

  void addTakesAnAvDevicePassword() {
    QVERIFY(Press(1082) != nullptr);
    Edit(1088)->setText("Garden");
    Edit(1013)->setText(kNeighbourPassword);
    QTest::keyClick(Edit(1013), Qt::Key_Return);
    Settle();
    QVERIFY(Dialog() == nullptr);
    QCOMPARE(notice.messages.back().text, std::string("Device was added to your network."));
    QCOMPARE(network->Av().Find(kNeighbour.data())->nmk, qs::NetworkMembershipKeyOf("HomePlugAV"));
    f.RunCycles(1);
    QCOMPARE(Cell("00:B0:52:AA:00:05", "Device Name").toString(), QString("Garden"));
    QCOMPARE(Cell("00:B0:52:AA:00:05", "Password").toString(), QString(19, '*'));
  }
};

QTEST_MAIN(AvDevicesTest)
#include "av_devices_test.moc"
