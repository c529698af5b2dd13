/*
 * Answers the family driver's questions for HomePlug AV from the AvNetwork kept for an adapter
 * position. A position without a network is no error: it reads as absent, empty or zero.
 * ForgetPresent is the one method that changes the model.
 */
#include "engine/av_driver.h"

#include "engine/model/av_stations.h"

namespace qs {

namespace {

class HomePlugAv final : public FamilyDriver {
 public:
  DeviceFamily Family() const override { return DeviceFamily::HomePlugAv; }

  bool LocalPresent(int position) const override {
    const AvNetwork* network = AvNetworkOf(position);
    return network != nullptr && network->local.present;
  }

  MacAddress LocalMac(int position) const override {
    const AvNetwork* network = AvNetworkOf(position);
    return network != nullptr ? network->local.mac : MacAddress{};
  }

  // Appends to `devices` without clearing it, and includes stations that are not present now,
  // marked by their `present` flag.
  void ListKnown(int position, std::vector<NetworkDevice>& devices) const override {
    const AvNetwork* network = AvNetworkOf(position);
    if (network == nullptr) return;
    for (const AvStation& station : network->stations) {
      NetworkDevice device;
      device.family = DeviceFamily::HomePlugAv;
      device.mac = station.mac;
      device.txRateMbps = station.txRateMbps;
      device.rxRateMbps = station.rxRateMbps;
      device.present = station.present;
      devices.push_back(device);
    }
  }

  std::string LocalFirmware(int position) const override {
    const AvNetwork* network = AvNetworkOf(position);
    return network != nullptr ? network->local.firmware : std::string();
  }

  // Fills in firmware and misses only; the other fields, and all of them for a MAC that is not
  // listed, keep their defaults.
  DeviceStatistics StatisticsOf(int position, const NetworkDevice& device) const override {
    DeviceStatistics statistics;
    const AvNetwork* network = AvNetworkOf(position);
    if (network == nullptr) return statistics;
    for (const AvStation& station : network->stations) {
      if (station.mac != device.mac) continue;
      statistics.firmware = station.firmware;
      statistics.misses = station.misses;
    }
    return statistics;
  }

  // The stations present now: they age at each cycle's end.
  int PresentCount(int position) const override {
    if (!LocalPresent(position)) return 0;
    int count = 0;
    // `present` adds 0 or 1, so three stations with one absent give 2. LocalPresent has already
    // ruled out a null network.
    for (const AvStation& station : AvNetworkOf(position)->stations) count += station.present;
    return count;
  }

  void NoteListed(int, const NetworkDevice&, bool) override {}

  // The stations stay in the list with their firmware and miss totals; only presence, rates and
  // remaining misses are reset. Without a present local device nothing changes.
  void ForgetPresent(int position) override {
    AvNetwork* network = AvNetworkOf(position);
    if (network == nullptr || !network->local.present) return;
    for (AvStation& station : network->stations) {
      station.present = false;
      station.txRateMbps = 0;
      station.rxRateMbps = 0;
      station.missesLeft = 0;
    }
  }
};

}  // namespace

FamilyDriver& AvDriver() {
  static HomePlugAv driver;
  return driver;
}

}  // namespace qs
