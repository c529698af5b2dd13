#include "desktop/alerts/link_watch.h"

#include <QSystemTrayIcon>

#include "desktop/pages/program_icon.h"
#include "desktop/pages/view_settings.h"
#include "desktop/text/latin1_text.h"

namespace qs {

namespace {

std::vector<SeenDevice> Listed(const PageSnapshot& snapshot) {
  std::vector<SeenDevice> listed;
  for (const DeviceRowSnapshot& row : snapshot.rows) {
    SeenDevice seen{row.macText, row.cells.empty() ? QString() : FromLatin1(row.cells[0]), -1};
    // The rate towards the device (an AV device's TX rate), in whole Mbps, cut, as the threshold
    // is whole; -1 while no rate is known.
    if (snapshot.rateColumn >= 0 && row.rateMbps > 0.0)
      seen.rateMbps = static_cast<int>(row.rateMbps);
    listed.push_back(std::move(seen));
  }
  return listed;
}

}  // namespace

LinkWatch::LinkWatch(DesktopNotifications notifications, QObject* parent)
    : QObject(parent), notifications_(std::move(notifications)) {}

LinkWatch::~LinkWatch() = default;

QString LinkWatch::LinkText(const PageSnapshot& snapshot) {
  const size_t count = snapshot.rows.size();
  if (count == 0) return QStringLiteral("No powerline device in reach");
  return count == 1 ? QStringLiteral("1 powerline device in reach")
                    : QStringLiteral("%1 powerline devices in reach").arg(count);
}

void LinkWatch::Apply(const SnapshotPtr& snapshot) {
  if (!NotificationsOn()) {
    tray_.reset();
    alerts_ = DeviceAlerts();  // on again later: starts by learning the list
    return;
  }
  if (!tray_ && QSystemTrayIcon::isSystemTrayAvailable()) {
    tray_ = std::make_unique<QSystemTrayIcon>(ProgramIcon(32));
    tray_->show();
  }
  if (tray_) {
    tray_->setToolTip(LinkText(*snapshot));
    // Greyed while no remote device answers.
    tray_->setIcon(snapshot->rows.empty() ? QIcon(ProgramIcon(32).pixmap(32, QIcon::Disabled))
                                          : ProgramIcon(32));
  }
  alerts_.SetRateThreshold(AlertRateMbps());
  for (const DeviceAlert& alert : alerts_.Update(Listed(*snapshot))) notifications_.Show(alert);
}

}  // namespace qs
