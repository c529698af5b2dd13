// Shows alerts as desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus). Without a service the alert is dropped.
#pragma once

#include <QDBusConnection>
#include <QString>

namespace qs {

struct DeviceAlert;

class DesktopNotifications {
 public:
  explicit DesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus())
      : bus_(std::move(bus)) {}

  // Sends `alert` without waiting for the answer; false when not connected to a bus.
  bool Show(const DeviceAlert& alert);

 private:
  QDBusConnection bus_;
};

}  // namespace qs
