// One driver per device family behind one interface: what the layers above ask of the devices of
// a network without knowing their family. A driver answers for the network behind one open
// adapter. A new family is a new driver here (and its frames in protocol/); a new question asked
// of every family is a new member of FamilyDriver.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/device_family.h"
#include "protocol/mac_address.h"

namespace qs {

// A remote device of a network as the lists take it.
struct NetworkDevice {
  DeviceFamily family = DeviceFamily::HomePlug10;
  MacAddress mac{};
  int slot = -1;           // a 1.0 device's index in the adapter's table; -1 for other families
  bool highSpeed = false;  // a 1.0 device of the High Speed kind
  double txRateMbps = 0;   // the local device's rate towards it (a 1.0 device's one rate); 0: none
  double rxRateMbps = 0;   // the rate from it, where the family measures one
  bool rateMoved = true;   // the rate moved since it was last listed (1.0: by more than 0.02 Mbps)
  bool present = false;    // it answered in its last cycles
};

// What the engine counted of a listed device, for the outputs that show more than the list.
struct DeviceStatistics {
  std::string firmware;    // its version text; empty while it has not told
  int sent = 0;            // requests sent to it (1.0)
  int misses = 0;          // cycles it did not answer, missesTillDrop more at every drop
  uint32_t fails = 0;      // (1.0)
  uint32_t drops = 0;      // (1.0)
  double lowestMbps = 0;   // (1.0)
  double highestMbps = 0;  // (1.0)
};

class FamilyDriver {
 public:
  virtual ~FamilyDriver() = default;

  virtual DeviceFamily Family() const = 0;
  // Whether the family's local device behind adapter `position` answers, and its MAC.
  virtual bool LocalPresent(int position) const = 0;
  virtual MacAddress LocalMac(int position) const = 0;
  // The local device's version text; empty while it has not told.
  virtual std::string LocalFirmware(int position) const = 0;
  // Appends every remote device known on the network behind adapter `position`, present or not,
  // in the order the network keeps them; the local device itself is not one of them.
  virtual void ListKnown(int position, std::vector<NetworkDevice>& devices) const = 0;
  // What was counted of a device of the listing.
  virtual DeviceStatistics StatisticsOf(int position, const NetworkDevice& device) const = 0;
  // How many devices the network behind adapter `position` counted present at its last cycle's
  // end.
  virtual int PresentCount(int position) const = 0;
  // A device of the listing was listed (for the first time when `first`): its news are taken.
  virtual void NoteListed(int position, const NetworkDevice& device, bool first) = 0;
  // Forgets which devices of the network are present and their current rates, so the next answers
  // list them afresh.
  virtual void ForgetPresent(int position) = 0;
};

// The drivers, HomePlug 1.0 first.
const std::array<FamilyDriver*, 2>& FamilyDrivers();
FamilyDriver& DriverOf(DeviceFamily family);

// Every driver's known devices behind adapter `position`, HomePlug 1.0 first.
std::vector<NetworkDevice> KnownDevices(int position);
// Of those, the present ones of the families whose local device answers.
std::vector<NetworkDevice> PresentDevices(int position);
// The first driver, in their order, whose local device answers behind adapter `position`, or
// nullptr.
const FamilyDriver* LocalDriver(int position);
// The devices counted present behind adapter `position` at the last cycle's end, of every family.
int PresentCount(int position);
// Every driver forgets the present devices behind adapter `position`.
void ForgetPresentDevices(int position);

}  // namespace qs
