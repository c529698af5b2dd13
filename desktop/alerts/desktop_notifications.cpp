#include "desktop/alerts/desktop_notifications.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "desktop/alerts/device_alerts.h"

namespace qs {

bool DesktopNotifications::Show(const DeviceAlert& alert) {
  if (!bus_.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
  call << QStringLiteral("Quillstream") << 0u << QStringLiteral("quillstream") << alert.summary
       << alert.body << QStringList() << QVariantMap() << -1;
  return bus_.send(call);  // the window never waits for the desktop
}

}  // namespace qs
