// Device alerts as desktop notifications, against a notification server of the test's own on a
// private session bus: which changes raise one, the quiet 10 minutes per device on the virtual
// clock, and what the server received; the user's choice on the About page (off by default,
// kept in the settings) and the window's snapshots reaching the notifications only when it is on.
#include "desktop/alerts/desktop_notifications.h"

#include <QCheckBox>
#include <QDBusConnection>
#include <QProcess>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include "desktop/alerts/device_alerts.h"
#include "desktop/alerts/link_watch.h"
#include "desktop/pages/view_settings.h"
#include "platform/clock.h"
#include "tests/gui/support/gui_fixture.h"
#include "tests/support/virtual_clock.h"

namespace {

// Records every Notify call it receives.
class NotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  QStringList received;  // "app|summary|body"

 public slots:
  Q_SCRIPTABLE uint Notify(const QString& app, uint, const QString&, const QString& summary,
                           const QString& body, const QStringList&, const QVariantMap&, int) {
    received << app + "|" + summary + "|" + body;
    return static_cast<uint>(received.size());
  }
};

}  // namespace

class DesktopNotificationsTest : public QObject {
  Q_OBJECT

 private:
  QProcess daemon;
  QString address;
  QDBusConnection server{QString()};
  NotificationServer notifications;
  qs::VirtualClock clock;

 private slots:
  void initTestCase() {
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    if (!daemon.waitForStarted()) QSKIP("dbus-daemon is not installed");
    QVERIFY(daemon.waitForReadyRead(10000));
    address = QString::fromUtf8(daemon.readLine()).trimmed();
    QVERIFY(!address.isEmpty());
    qs::SetClock(&clock);
  }
  void cleanupTestCase() {
    qs::SetClock(nullptr);
    daemon.terminate();
    daemon.waitForFinished();
  }

  void init() {
    qs::SetClock(&clock);  // the window's fixture puts back the real clock when it is done
    QSettings("quillstream", "quillstream").remove("notifications");
    server = QDBusConnection::connectToBus(address, "server");
    QVERIFY(server.isConnected());
    notifications.received.clear();
    QVERIFY(server.registerObject("/org/freedesktop/Notifications", &notifications,
                                  QDBusConnection::ExportScriptableSlots));
    QVERIFY(server.registerService("org.freedesktop.Notifications"));
  }
  void cleanup() {
    server.unregisterService("org.freedesktop.Notifications");
    server.unregisterObject("/org/freedesktop/Notifications");
    QSettings("quillstream", "quillstream").remove("notifications");
  }

  void alertsReachTheServerAtMostOncePerDeviceIn10Minutes() {
    qs::DesktopNotifications desktop(QDBusConnection::connectToBus(address, "client"));

    qs::DeviceAlerts alerts;
    alerts.SetRateThreshold(50);
    auto step = [&](const std::vector<qs::SeenDevice>& listed) {
      for (const qs::DeviceAlert& alert : alerts.Update(listed)) QVERIFY(desktop.Show(alert));
    };
    const qs::SeenDevice lounge{"00:50:C2:4A:10:02", "Lounge", 80};
    const qs::SeenDevice slowLounge{"00:50:C2:4A:10:02", "Lounge", 30};
    const qs::SeenDevice garage{"00:50:C2:4A:10:03", "", 90};
    const QString gone = "Quillstream|Device gone|";
    const QString back = "Quillstream|Device back|";

    step({lounge, garage});  // learns the list, tells nothing
    step({lounge});
    QTRY_COMPARE(
        notifications.received,
        QStringList{gone + "00:50:C2:4A:10:03 no longer answers on the powerline network."});
    step({slowLounge, garage});  // the garage is back within its quiet time: not told
    QTRY_COMPARE(notifications.received.size(), 2);
    QCOMPARE(notifications.received[1],
             "Quillstream|Slow powerline link|Lounge (00:50:C2:4A:10:02) runs at 30 Mbps, under "
             "50 Mbps.");
    step({lounge, garage});
    step({slowLounge, garage});  // slow again within its quiet time: not told
    clock.Advance(qs::DeviceAlerts::kQuietMs - 1);
    step({slowLounge});
    clock.Advance(1);
    step({slowLounge, garage});  // 10 minutes after the first: the garage may be told of again
    QTRY_COMPARE(notifications.received.size(), 3);
    QCOMPARE(notifications.received[2],
             back + "00:50:C2:4A:10:03 is on the powerline network again.");
    step({slowLounge});  // within the garage's new quiet time
    QTest::qWait(100);
    QCOMPARE(notifications.received.size(), 3);
  }

  void theAboutPageKeepsTheChoiceOffByDefault() {
    qs::test::GuiFixture f;
    f.Reset("notifications-about");
    for (int run = 0; run < 2; ++run) {
      std::unique_ptr<qs::DesktopWindow> window = f.Open();
      auto* tabs = qs::test::Find<QTabWidget>(*window, "tabs");
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == "About") tabs->setCurrentIndex(i);
      QApplication::processEvents();
      auto* box = qs::test::Find<QCheckBox>(*window, "id1012");
      auto* rate = qs::test::Find<QSpinBox>(*window, "alertRate");
      QCOMPARE(qs::test::ShownText(box->text()), QString("Notifications"));
      QCOMPARE(box->isChecked(), run == 1);  // off at first, then as the user left it
      QCOMPARE(rate->isEnabled(), run == 1);
      QCOMPARE(rate->value(), run == 1 ? 40 : 0);
      if (run == 0) {
        box->click();
        QVERIFY(rate->isEnabled());
        rate->setValue(40);
      }
      f.Close(window);
    }
    f.Restore();
    QVERIFY(qs::NotificationsOn());
    QCOMPARE(qs::AlertRateMbps(), 40);
  }

  void snapshotsNotifyOnlyWhileTheUserWantsIt() {
    qs::LinkWatch watch(qs::DesktopNotifications(QDBusConnection::connectToBus(address, "client")));
    // Rows by MAC with the rate towards the device (an AV device's TX rate).
    auto snapshot = [](std::vector<std::pair<std::string, double>> rows) {
      auto taken = std::make_shared<qs::PageSnapshot>();
      taken->rateColumn = 2;
      for (const auto& [mac, rate] : rows) {
        qs::DeviceRowSnapshot row;
        row.macText = mac;
        row.cells = {"Lounge", mac, ""};
        row.rateMbps = rate;
        taken->rows.push_back(row);
      }
      return qs::SnapshotPtr(taken);
    };
    const std::string mac = "00:50:C2:4A:10:02", av = "00:B0:52:AA:00:02";
    watch.Apply(snapshot({{mac, 80.0}}));
    watch.Apply(snapshot({}));  // off: nothing told
    QTest::qWait(100);
    QVERIFY(notifications.received.isEmpty());
    QVERIFY(watch.TrayIcon() == nullptr);

    qs::SetNotificationsOn(true);
    qs::SetAlertRateMbps(50);
    clock.Advance(qs::DeviceAlerts::kQuietMs);
    watch.Apply(snapshot({{mac, 80.0}, {av, 480.0}}));  // learns the list
    watch.Apply(snapshot({{mac, 31.4}, {av, 45.0}}));
    QTRY_COMPARE(notifications.received,
                 (QStringList{"Quillstream|Slow powerline link|Lounge (00:50:C2:4A:10:02) runs at "
                              "31 Mbps, under 50 Mbps.",
                              "Quillstream|Slow powerline link|Lounge (00:B0:52:AA:00:02) runs at "
                              "45 Mbps, under 50 Mbps."}));
    QCOMPARE(qs::LinkWatch::LinkText(*snapshot({{mac, 31.0}})),
             QString("1 powerline device in reach"));
    QCOMPARE(qs::LinkWatch::LinkText(*snapshot({})), QString("No powerline device in reach"));
  }
};

QTEST_MAIN(DesktopNotificationsTest)
#include "desktop_notifications_test.moc"
