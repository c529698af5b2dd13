// Watches what the Main page shows for the user's notifications, when they are on (About page):
// a tray icon whose picture and tool tip give the state of the powerline link, and a desktop
// notification when a remote device disappears, comes back or its rate falls under the user's
// threshold (DeviceAlerts). Both follow the user's settings at each snapshot.
#pragma once

#include <QObject>
#include <memory>

#include "desktop/alerts/desktop_notifications.h"
#include "desktop/alerts/device_alerts.h"
#include "desktop/engine_host/page_snapshot.h"

class QSystemTrayIcon;

namespace qs {

class LinkWatch : public QObject {
  Q_OBJECT

 public:
  explicit LinkWatch(DesktopNotifications notifications, QObject* parent = nullptr);
  ~LinkWatch() override;

  // The tray icon while notifications are on and the desktop has a tray, else nullptr.
  QSystemTrayIcon* TrayIcon() const { return tray_.get(); }
  // The tray icon's text for `snapshot`: the number of remote devices in reach.
  static QString LinkText(const PageSnapshot& snapshot);

 public slots:
  void Apply(const qs::SnapshotPtr& snapshot);

 private:
  DesktopNotifications notifications_;
  DeviceAlerts alerts_;
  std::unique_ptr<QSystemTrayIcon> tray_;
};

}  // namespace qs
