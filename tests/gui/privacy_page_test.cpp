// The Privacy page against the simulated network, engine inline in virtual time: the name box on
// activation and "Use Default", the refusals with their owners, "Set Local Device Only" (also with
// the local device unplugged) and "Set All Devices" with some, all and none of the passwords
// known; then one threaded run in which the window stays live during Set All Devices.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QtTest>
#include <set>

#include "crypto/key_derivation.h"
#include "desktop/notice/notice_presenter.h"
#include "desktop/notice/qt_notice.h"
#include "engine/model/device_model.h"
#include "membership/membership.h"
#include "page_models/name_checks.h"
#include "platform/timer.h"
#include "protocol/field_text.h"
#include "protocol/mac_text.h"
#include "sim/sim_config.h"
#include "store/device_database.h"
#include "tests/gui/support/gui_fixture.h"

using qs::test::GuiFixture;
using qs::test::kSimRemotes;
using qs::test::SimRemote;

namespace {

constexpr int kPrivacyTab = 1;
const char* const kOurNet = "Our home net";

// Enters the device passwords of the remotes whose index is in `known` into their entries;
// returns how many entries took one.
int EnterPasswords(const std::set<int>& known) {
  int entered = 0;
  for (int i : known) {
    const int position = qs::FindEntryByMac(kSimRemotes[i].mac);
    if (position <= 0) continue;
    qs::SetFieldText(qs::Database().entries[position - 1].password, kSimRemotes[i].password);
    entered += 1;
  }
  return entered;
}

QByteArray DatabaseBytes() {
  QFile file(QString::fromStdString(qs::DatabaseFileName()));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the boxes at once, as a user pressing OK, on the window thread.
class AnsweringPresenter : public qs::NoticePresenter {
 public:
  qs::NoticeAnswer Ask(const qs::NoticeRequest& request) override {
    asks.append(request.caption + ": " + request.text);
    return qs::NoticeAnswer::Ok;
  }
  QStringList asks;
};

}  // namespace

class PrivacyPageTest : public QObject {
  Q_OBJECT

 private:
  GuiFixture f;
  std::unique_ptr<qs::DesktopWindow> window;
  std::shared_ptr<qs::SimNetwork> network;

  template <typename T>
  T* Find(const char* name) {
    return qs::test::Find<T>(*window, name);
  }
  // A control of the Privacy page (numbers repeat across pages).
  template <typename T>
  T* OnPage(const char* name) {
    T* found = GuiFixture::TabPage(Find<QTabWidget>("tabs"), kPrivacyTab)
                   ->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) qFatal("no control %s", name);
    return found;
  }
  QLineEdit* NameBox() { return OnPage<QLineEdit>("id1028"); }
  const void* Page() {
    return static_cast<const void*>(GuiFixture::TabPage(Find<QTabWidget>("tabs"), kPrivacyTab));
  }
  void ShowTab(int index) {
    Find<QTabWidget>("tabs")->setCurrentIndex(index);
    QApplication::processEvents();
  }
  // A fresh program on `config` after one scan cycle, showing the Privacy page.
  void OpenOn(const qs::SimConfig& config) {
    if (window) f.Close(window);
    f.Reset("privacy-page");
    network = f.InstallSim(config);
    window = f.Open();
    f.RunCycles(1);
    ShowTab(kPrivacyTab);
    f.notice.messages.clear();
    f.notice.events.clear();
    network->ClearLogs();
  }
  bool OnNetwork(const uint8_t mac[6], const char* name) {
    return network->FindDevice(mac)->networkKey == qs::KeyOf(name);
  }
  QStringList Messages() {
    QStringList texts;
    for (const auto& message : f.notice.messages)
      texts << QString::fromStdString(message.caption + "|" + message.text);
    return texts;
  }
  int Rows() { return Find<QTableView>("id1062")->model()->rowCount(); }
  QString NetworkType() { return Find<QLabel>("id1089")->text(); }

 private slots:
  void init() {}
  void cleanup() {
    if (window) f.Close(window);
    network.reset();
    f.Restore();
  }

  void activationFillsTheBoxAndUseDefaultSendsNothing() {
    OpenOn(qs::DefaultSimConfig());
    window->Sheet().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window->Sheet()));
    ShowTab(0);
    ShowTab(kPrivacyTab);
    QCOMPARE(NameBox()->text(), QString("HomePlug"));  // an empty name became the public one
    QCOMPARE(qs::FieldText(qs::SelectedTable().networkName), std::string("HomePlug"));
    QCOMPARE(QApplication::focusWidget(), NameBox());
    // Tab order: the box, then the three buttons.
    for (const char* next : {"id1062", "id1080", "id1081"}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), OnPage<QWidget>(next));
    }

    // What was typed before leaving is replaced by the stored name on every activation.
    NameBox()->setText("Typed and left");
    qs::SetFieldText(qs::SelectedTable().networkName, kOurNet);
    ShowTab(0);
    ShowTab(kPrivacyTab);
    QCOMPARE(NameBox()->text(), QString(kOurNet));
    QCOMPARE(QApplication::focusWidget(), NameBox());

    // Use Default pressed before the activation's name came back: only its own name shows.
    network->ClearLogs();
    ShowTab(0);
    NameBox()->setText("Typed and left");
    QSignalSpy filled(NameBox(), &QLineEdit::textChanged);
    Find<QTabWidget>("tabs")->setCurrentIndex(kPrivacyTab);
    OnPage<QPushButton>("id1062")->click();
    QApplication::processEvents();
    QCOMPARE(filled.count(), 1);
    QCOMPARE(NameBox()->text(), QString("HomePlug"));
    QCOMPARE(NameBox()->selectedText(), QString("HomePlug"));
    QCOMPARE(QApplication::focusWidget(), NameBox());
    QCOMPARE(qs::FieldText(qs::SelectedTable().networkName), std::string("HomePlug"));
    QVERIFY(network->ReceivedFrames().empty());
    QVERIFY(f.notice.messages.empty());
  }

  void refusedNamesSendAndStoreNothing() {
    OpenOn(qs::DefaultSimConfig());
    const QString scanState = Find<QLabel>("id1083")->text();
    const int paused = qs::Engine().scanPaused;
    struct Case {
      QString typed;
      bool ownedByPage;  // the length test speaks without an owner, the character test with one
    };
    const Case cases[] = {
        {"abc", false},
        {QString(30, 'n'), false},
        {QString::fromUtf8("Café du coin"), true},
        {QString::fromUtf8("€€€€"), true},
        {QString::fromUtf8("€€€"), false},
    };
    for (const Case& c : cases) {
      for (const char* button : {"id1080", "id1081"}) {
        const QString label = c.typed + " " + button;
        f.notice.messages.clear();
        f.notice.events.clear();
        NameBox()->setText(c.typed);
        OnPage<QPushButton>(button)->click();
        QVERIFY2(f.notice.messages.size() == 1, qPrintable(label));
        const auto& box = f.notice.messages[0];
        QCOMPARE(box.text, std::string(qs::kInvalidNetworkNameText));
        QCOMPARE(box.caption, std::string("Invalid Entry"));
        QCOMPARE(box.icon, qs::NoticeIcon::Error);
        QVERIFY2(box.owner == (c.ownedByPage ? Page() : nullptr), qPrintable(label));
        QCOMPARE(f.notice.events, (std::vector<std::string>{"box:Invalid Entry"}));
        QVERIFY(network->ReceivedFrames().empty());
        QCOMPARE(qs::FieldText(qs::SelectedTable().networkName), std::string("HomePlug"));
        QCOMPARE(qs::Engine().scanPaused, paused);
        QApplication::processEvents();  // the end of the operation reaches the page
        QVERIFY(OnPage<QPushButton>(button)->isEnabled());
      }
    }
    QCOMPARE(Find<QLabel>("id1083")->text(), scanState);
    QCOMPARE(Rows(), 5);  // the list was not reset
  }

  void setLocalDeviceOnlyMovesTheLocalDeviceAndSavesTheName() {
    // Two remotes are on the private network already; the others stay on the public one.
    qs::SimConfig config = qs::DefaultSimConfig();
    config.remotes[3].networkName = kOurNet;
    config.remotes[4].networkName = kOurNet;
    OpenOn(config);
    QCOMPARE(Rows(), 3);
    QCOMPARE(NetworkType(), QString("Network Type: Public"));

    NameBox()->setText(kOurNet);
    OnPage<QPushButton>("id1080")->click();
    QVERIFY(OnNetwork(qs::test::kSimLocalMac, kOurNet));
    QCOMPARE(Messages(), QStringList{"Success|Local network set to '************'"});
    QVERIFY(f.notice.messages[0].owner == Page());
    QCOMPARE(f.notice.messages[0].icon, qs::NoticeIcon::Information);
    QCOMPARE(f.notice.events.front(), std::string("progress:Please be patient, this may take "
                                                  "some time."));
    QCOMPARE(Rows(), 0);  // emptied at once ...
    QVERIFY(DatabaseBytes().contains(kOurNet));
    f.RunCycles(2);
    QCOMPARE(NetworkType(), QString("Network Type: Private"));
    QCOMPARE(GuiFixture::Column(Find<QTableView>("id1062"), 1),
             (QStringList{"00:50:C2:4A:10:05", "00:50:C2:4A:10:06"}));  // ... and refilled
    QVERIFY(OnPage<QPushButton>("id1080")->isEnabled());
    QCOMPARE(OnPage<QLabel>("id1099")->text(), QString());
  }

  void aFailedSetLocalDeviceOnlyKeepsThePreviousName() {
    OpenOn(qs::DefaultSimConfig());
    QVERIFY(network->SetPlugged(qs::test::kSimLocalMac, false));
    NameBox()->setText(kOurNet);
    OnPage<QPushButton>("id1080")->click();
    QCOMPARE(Messages(), QStringList{"Problem Occurred|Unable to complete the command."});
    QVERIFY(f.notice.messages[0].owner == Page());
    QCOMPARE(f.notice.messages[0].icon, qs::NoticeIcon::Error);
    QCOMPARE(qs::FieldText(qs::SelectedTable().networkName), std::string("HomePlug"));
    QCOMPARE(Rows(), 0);
    const QByteArray saved = DatabaseBytes();
    QVERIFY(saved.contains("HomePlug"));
    QVERIFY(!saved.contains(kOurNet));

    QVERIFY(network->SetPlugged(qs::test::kSimLocalMac, true));
    f.RunCycles(2);
    QVERIFY(OnNetwork(qs::test::kSimLocalMac, "HomePlug"));
    QCOMPARE(NetworkType(), QString("Network Type: Public"));
    QCOMPARE(Rows(), 5);
  }

  void setAllDevicesMovesExactlyTheDevicesWhosePasswordIsKnown() {
    struct Case {
      const char* label;
      std::set<int> known;
      QStringList messages;
    };
    const Case cases[] = {
        {"two of five", {1, 3}, {"Attention!|Some Devices could not be added to your network."}},
        {"all five", {0, 1, 2, 3, 4}, {"Success|Devices were all added to your network."}},
        {"none", {}, {QString("Attention!|") + qs::kNoDeviceAddedText}},
    };
    for (const Case& c : cases) {
      OpenOn(qs::DefaultSimConfig());
      QCOMPARE(EnterPasswords(c.known), static_cast<int>(c.known.size()));
      NameBox()->setText(kOurNet);
      OnPage<QPushButton>("id1081")->click();
      QVERIFY2(Messages() == c.messages, c.label);
      for (const auto& box : f.notice.messages) QVERIFY(box.owner == Page());
      // The details name the remotes left out, in the order of their entries.
      std::string left;
      for (int e = 0; e < qs::Database().count; ++e) {
        const qs::DeviceEntry& entry = qs::Database().entries[e];
        for (int i = 0; i < 5; ++i)
          if (c.known.count(i) == 0 && std::equal(entry.mac, entry.mac + 6, kSimRemotes[i].mac))
            left += (left.empty() ? "" : "\n") + qs::FieldText(entry.name) + " (" +
                    qs::MacText(entry.mac) + ")";
      }
      // (Nothing moved at all has a message of its own, without details.)
      QCOMPARE(f.notice.messages[0].details, c.known.empty() ? std::string() : left);
      QVERIFY(OnNetwork(qs::test::kSimLocalMac, kOurNet));  // the local device always follows
      for (int i = 0; i < 5; ++i)
        QVERIFY2(OnNetwork(kSimRemotes[i].mac, c.known.count(i) != 0 ? kOurNet : "HomePlug"),
                 c.label);
      // The progress line named every entry in turn.
      const std::string prefix = "progress:Setting device ";
      std::vector<std::string> devices;
      for (const std::string& event : f.notice.events)
        if (event.rfind(prefix, 0) == 0) devices.push_back(event.substr(prefix.size()));
      QCOMPARE(static_cast<int>(devices.size()), 5);
      for (size_t i = 0; i < devices.size(); ++i) {
        const qs::DeviceEntry& entry = qs::Database().entries[i];
        QCOMPARE(
            QString::fromStdString(devices[i]),
            QString::fromStdString(std::to_string(i + 1) + " of 5: " + qs::FieldText(entry.name) +
                                   " (" + qs::MacText(entry.mac) + ")"));
      }
      QCOMPARE(Rows(), 0);
      f.RunCycles(2);
      QCOMPARE(NetworkType(), QString("Network Type: Private"));
      QVERIFY2(Rows() == static_cast<int>(c.known.size()), c.label);
    }
  }

  void aBoxUnfoldsItsDetails() {
    qs::NoticePresenter presenter;
    qs::QtNotice notice(presenter);
    QString shown;
    QTimer::singleShot(0, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      shown = box->detailedText();
      box->accept();
    });
    notice.DetailedMessageBox(nullptr, "Some Devices could not be added to your network.",
                              "Attention!", qs::NoticeIcon::Warning, qs::NoticeButtons::Ok,
                              "Lounge (00:50:C2:4A:10:02)\nGarage (00:50:C2:4A:10:04)");
    QCOMPARE(shown, QString("Lounge (00:50:C2:4A:10:02)\nGarage (00:50:C2:4A:10:04)"));
  }

  void threadedSetAllDevicesKeepsTheWindowLiveRunsOnceAndClosingWaits() {
    f.Reset("privacy-page-threaded");
    qs::SetClock(nullptr);  // real time: the engine thread's timers run on its own event loop
    network = f.InstallSim();
    AnsweringPresenter presenter;
    qs::QtNotice notice(presenter);
    qs::SetUserNotice(&notice);
    window = std::make_unique<qs::DesktopWindow>(qs::EngineHost::Mode::Threaded);
    presenter.SetWindow(&window->Sheet());
    connect(&presenter, &qs::NoticePresenter::progressText, &window->Sheet(),
            &qs::PropertySheet::ShowProgress);
    QSignalSpy finished(window.get(), &qs::DesktopWindow::finished);
    window->Sheet().show();
    QTRY_COMPARE_WITH_TIMEOUT(Rows(), 5, 30000);
    ShowTab(kPrivacyTab);
    QTRY_COMPARE_WITH_TIMEOUT(NameBox()->text(), QString("HomePlug"), 30000);

    // Every password is known; the progress line is read as each text arrives.
    int entered = 0;
    window->Host().Post([&entered] { entered = EnterPasswords({0, 1, 2, 3, 4}); });
    QStringList shown;
    auto* line = OnPage<QLabel>("id1099");
    connect(&presenter, &qs::NoticePresenter::progressText, this, [&] { shown << line->text(); });
    NameBox()->setText(kOurNet);
    auto* setAll = OnPage<QPushButton>("id1081");
    // A double click: the second click meets a disabled button.
    QTest::mouseClick(setAll, Qt::LeftButton);
    QTest::mouseClick(setAll, Qt::LeftButton);
    QVERIFY(!setAll->isEnabled());
    QVERIFY(!OnPage<QPushButton>("id1080")->isEnabled());
    QVERIFY(!OnPage<QPushButton>("id1062")->isEnabled());
    QCOMPARE(GuiFixture::TabPage(Find<QTabWidget>("tabs"), kPrivacyTab)->cursor().shape(),
             Qt::WaitCursor);
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 2, 30000);  // the window shows it while it runs
    window->Sheet().close();                             // closing waits for the operation
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);

    QCOMPARE(entered, 5);
    QCOMPARE(presenter.asks, QStringList{"Success: Devices were all added to your network."});
    QCOMPARE(shown.first(), QString("Please be patient, this may take some time."));
    QStringList devices = shown.filter("Setting device ");
    QCOMPARE(devices.size(), 5);  // one run, every device named once
    for (int n = 1; n <= 5; ++n)
      QVERIFY(devices[n - 1].startsWith(QString("Setting device %1 of 5: ").arg(n)));
    for (const SimRemote& remote : kSimRemotes) QVERIFY(OnNetwork(remote.mac, kOurNet));
    QVERIFY(DatabaseBytes().contains(kOurNet));  // saved after the operation ended
    window.reset();
    qs::SetTimerService(nullptr);
  }
};

QTEST_MAIN(PrivacyPageTest)
#include "privacy_page_test.moc"
