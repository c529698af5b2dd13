/*
 * Merges the answers of the family drivers for one adapter position, asking them in the array's
 * fixed order. The functions that take a position check it against the table size kMaxAdapters,
 * not the number of open adapters, and answer out-of-range values with an empty result before a
 * driver is asked.
 */
#include "engine/family_driver.h"

#include "engine/av_driver.h"
#include "engine/homeplug10_driver.h"
#include "engine/model/records.h"

namespace qs {

const std::array<FamilyDriver*, 2>& FamilyDrivers() {
  static const std::array<FamilyDriver*, 2> drivers{&HomePlug10Driver(), &AvDriver()};
  return drivers;
}

FamilyDriver& DriverOf(DeviceFamily family) {
  for (FamilyDriver* driver : FamilyDrivers())
    if (driver->Family() == family) return *driver;
  // A family without a driver falls back to the first one, HomePlug 1.0, so the reference is valid
  // for every value.
  return *FamilyDrivers().front();
}

std::vector<NetworkDevice> KnownDevices(int position) {
  std::vector<NetworkDevice> devices;
  if (position < 0 || position >= kMaxAdapters) return devices;
  for (const FamilyDriver* driver : FamilyDrivers()) driver->ListKnown(position, devices);
  return devices;
}

std::vector<NetworkDevice> PresentDevices(int position) {
  std::vector<NetworkDevice> devices = KnownDevices(position);
  // A device can still be marked present after its family's local device stopped answering; both
  // must hold for it to stay.
  std::erase_if(devices, [position](const NetworkDevice& device) {
    return !device.present || !DriverOf(device.family).LocalPresent(position);
  });
  return devices;
}

const FamilyDriver* LocalDriver(int position) {
  if (position < 0 || position >= kMaxAdapters) return nullptr;
  for (const FamilyDriver* driver : FamilyDrivers())
    if (driver->LocalPresent(position)) return driver;
  return nullptr;
}

int PresentCount(int position) {
  int count = 0;
  if (position < 0 || position >= kMaxAdapters) return count;
  for (const FamilyDriver* driver : FamilyDrivers()) count += driver->PresentCount(position);
  return count;
}

void ForgetPresentDevices(int position) {
  if (position < 0 || position >= kMaxAdapters) return;
  for (FamilyDriver* driver : FamilyDrivers()) driver->ForgetPresent(position);
}

}  // namespace qs
