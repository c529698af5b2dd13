// Keeps every adapter position's records with the interface they belong to. Positions follow the
// enumeration, which changes when an interface loses its carrier, goes away or comes back, and
// between runs; the device tables (saved in the database) and the local-device state of each
// position are therefore keyed to the interface's hardware address and move with it.
#pragma once

#include "engine/model/records.h"

namespace qs {

// The adapter records as they were before a reopen of the adapters (all eight positions: the
// ones behind the open adapters keep the interfaces that are not open now).
struct InterfaceSnapshot {
  LocalAdapter adapters[kMaxAdapters];
};
InterfaceSnapshot TakeInterfaceSnapshot();

// After the adapters were reopened: gives each open adapter the local-device state it had in
// `before` (found by MAC and name) and its device table (found by nicMac). An interface seen for
// the first time gets an unused table, or else the emptied table of an interface that is not open
// now. The records of interfaces that are not open are kept behind the open ones, in their
// previous order, as far as positions remain. The selected adapter follows its table.
void KeyRecordsToInterfaces(const InterfaceSnapshot& before);

}  // namespace qs
