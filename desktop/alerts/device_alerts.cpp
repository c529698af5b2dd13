/*
 * Compares each new device list with the state remembered per MAC address and returns alerts for
 * the differences. Listed devices are handled first, then the remembered ones missing from the
 * list; both go through one per-device time limit. The first call only fills the memory.
 */
#include "desktop/alerts/device_alerts.h"

#include <set>

#include "platform/clock.h"

namespace qs {

namespace {
QString Label(const QString& name, const std::string& macText) {
  const QString mac = QString::fromLatin1(macText.c_str());
  return name.isEmpty() ? mac : QStringLiteral("%1 (%2)").arg(name, mac);
}
}  // namespace

void DeviceAlerts::Raise(Known& device, DeviceAlert alert, std::vector<DeviceAlert>& alerts) {
  const uint64_t now = CurrentClock().NowMs();
  // An alert inside the quiet time is dropped, not postponed, and does not extend it: after one at
  // 0 ms, 599999 is silent and 600000 passes. The flag tells "never alerted" from an alert at time
  // 0.
  if (device.alerted && now - device.lastAlertMs < kQuietMs) return;
  device.alerted = true;
  device.lastAlertMs = now;
  alerts.push_back(std::move(alert));
}

std::vector<DeviceAlert> DeviceAlerts::Update(const std::vector<SeenDevice>& listed) {
  std::vector<DeviceAlert> alerts;
  std::set<std::string> present;
  for (const SeenDevice& seen : listed) {
    present.insert(seen.macText);
    Known& device = known_[seen.macText];
    device.name = seen.name;
    const QString label = Label(seen.name, seen.macText);
    if (learned_ && !device.present)
      Raise(device,
            {DeviceAlert::Kind::Returned, seen.macText, QStringLiteral("Device back"),
             QStringLiteral("%1 is on the powerline network again.").arg(label)},
            alerts);
    device.present = true;
    const bool slow = threshold_ > 0 && seen.rateMbps >= 0 && seen.rateMbps < threshold_;
    if (learned_ && slow && !device.slow)
      Raise(device,
            {DeviceAlert::Kind::SlowRate, seen.macText, QStringLiteral("Slow powerline link"),
             QStringLiteral("%1 runs at %2 Mbps, under %3 Mbps.")
                 .arg(label)
                 .arg(seen.rateMbps)
                 .arg(threshold_)},
            alerts);
    // Recorded even when no alert went out, so a device already slow on the first call stays
    // silent until it recovers and falls again.
    device.slow = slow;
  }
  for (auto& [mac, device] : known_) {
    // Entries stay after a device goes, so its absence is reported once.
    if (!device.present || present.count(mac) != 0) continue;
    device.present = false;
    device.slow = false;
    Raise(device,
          {DeviceAlert::Kind::Disappeared, mac, QStringLiteral("Device gone"),
           QStringLiteral("%1 no longer answers on the powerline network.")
               .arg(Label(device.name, mac))},
          alerts);
  }
  learned_ = true;
  return alerts;
}

}  // namespace qs
