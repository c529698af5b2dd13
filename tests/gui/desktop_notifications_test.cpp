// Device alerts as desktop notifications, against a notification server of the test's own on a
// private session bus: which changes raise one, the quiet 10 minutes per device on the virtual
// clock, and what the server received.
#include "desktop/alerts/desktop_notifications.h"

#include <QDBusConnection>
#include <QProcess>
#include <QtTest>

#include "desktop/alerts/device_alerts.h"
#include "platform/clock.h"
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

  void alertsReachTheServerAtMostOncePerDeviceIn10Minutes() {
    QDBusConnection server = QDBusConnection::connectToBus(address, "server");
    QVERIFY(server.isConnected());
    NotificationServer notifications;
    QVERIFY(server.registerObject("/org/freedesktop/Notifications", &notifications,
                                  QDBusConnection::ExportScriptableSlots));
    QVERIFY(server.registerService("org.freedesktop.Notifications"));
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
    server.unregisterService("org.freedesktop.Notifications");
  }
};

QTEST_MAIN(DesktopNotificationsTest)
#include "desktop_notifications_test.moc"
