/*
 * Gives the FamilyDriver interface its view of the HomePlug 1.0 records, reading and changing the
 * engine's adapter records and device tables in place and keeping no state of its own. ListKnown
 * hands out each device with its slot number, and StatisticsOf and NoteListed use that number to
 * get back to the record. A listed device is therefore good only until slots or tables move.
 */
#include "engine/homeplug10_driver.h"

#include "engine/model/records.h"
#include "protocol/field_text.h"

namespace qs {

namespace {

class HomePlug10 final : public FamilyDriver {
 public:
  DeviceFamily Family() const override { return DeviceFamily::HomePlug10; }

  bool LocalPresent(int position) const override {
    return Engine().adapters[position].localPresent != 0;
  }

  MacAddress LocalMac(int position) const override {
    return MacAt(Engine().adapters[position].localMac);
  }

  void ListKnown(int position, std::vector<NetworkDevice>& devices) const override {
    const DeviceTable& table = Engine().tables[position];
    for (int k = 0; k < kRemoteSlots; ++k) {
      const RemoteDevice& slot = table.devices[k];
      // Free slots and the local device are left out; its MAC is checked in both the table and the
      // adapter record. Devices that no longer answer are still listed, with present false.
      if (!MacIsSet(slot.mac) || MacEqual(slot.mac, table.localMac) ||
          MacEqual(slot.mac, Engine().adapters[position].localMac))
        continue;
      NetworkDevice device;
      device.mac = MacAt(slot.mac);
      device.slot = k;
      device.highSpeed = slot.kind == kKindHighSpeed;
      device.txRateMbps = slot.stats.current;
      device.rateMoved = slot.stats.changed != 0;
      device.present = slot.present != 0;
      devices.push_back(device);
    }
  }

  std::string LocalFirmware(int position) const override {
    // The version text is read from the selected adapter's local device only.
    return position == Engine().selectedAdapter ? FieldText(Engine().localVersionText) : "";
  }

  DeviceStatistics StatisticsOf(int position, const NetworkDevice& device) const override {
    const RemoteDevice& slot = Engine().tables[position].devices[device.slot];
    return {FieldText(slot.versionText),
            slot.sent,
            slot.misses,
            slot.stats.fails,
            slot.stats.drops,
            slot.stats.lowest,
            slot.stats.highest};
  }

  int PresentCount(int position) const override { return Engine().tables[position].presentCount; }

  void NoteListed(int position, const NetworkDevice& device, bool first) override {
    RemoteDevice& slot = Engine().tables[position].devices[device.slot];
    slot.kindChanged = 0;
    // Its rate is shown from the first listing on.
    if (first) slot.stats.changed = 1;
  }

  // MACs, kinds, texts and counters stay, so the devices remain listed as absent until a poll
  // reply marks their slot present again.
  void ForgetPresent(int position) override {
    DeviceTable& table = Engine().tables[position];
    table.presentCount = 0;
    for (RemoteDevice& slot : table.devices) {
      slot.present = 0;
      slot.stats.current = 0.0;
      slot.missesLeft = 0;
    }
  }
};

}  // namespace

FamilyDriver& HomePlug10Driver() {
  static HomePlug10 driver;
  return driver;
}

}  // namespace qs
