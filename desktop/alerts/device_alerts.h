// Decides which changes of the remote devices are worth a desktop notification: a device that
// disappeared from the list, one that came back, and one whose rate fell under the user's
// threshold. At most one alert per device in any 10 minutes of the platform clock, so a device at
// the edge of reach does not flood the desktop.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qs {

struct SeenDevice {
  std::string macText;
  QString name;
  int rateMbps = -1;  // -1 while no rate is known
};

struct DeviceAlert {
  enum class Kind { Disappeared, Returned, SlowRate };
  Kind kind;
  std::string macText;
  QString summary;
  QString body;
};

class DeviceAlerts {
 public:
  static constexpr uint64_t kQuietMs = 10 * 60 * 1000;

  // Rates under `mbps` raise a SlowRate alert; 0 turns that alert off.
  void SetRateThreshold(int mbps) { threshold_ = mbps; }

  // The devices listed now; the alerts their change from the last call calls for. The first call
  // only learns the list.
  std::vector<DeviceAlert> Update(const std::vector<SeenDevice>& listed);

 private:
  struct Known {
    QString name;
    bool present = false;
    bool slow = false;
    bool alerted = false;
    uint64_t lastAlertMs = 0;
  };
  // Adds `alert` unless the device had one in the last 10 minutes.
  void Raise(Known& device, DeviceAlert alert, std::vector<DeviceAlert>& alerts);

  std::map<std::string, Known> known_;
  int threshold_ = 0;
  bool learned_ = false;
};

}  // namespace qs
