// The owner of the store's state: the branding profile, the device database with the list hooks
// it reaches the device list through, whether saves are refused for this run and what the file
// holds, the AV entries and their file's state, the writer the
// database file is written with, and the vendor list. Touched only on the engine thread.
#pragma once

#include <optional>
#include <vector>

#include "store/av_device_entries.h"
#include "store/branding_profile.h"
#include "store/database_file.h"
#include "store/device_database.h"
#include "store/vendor_prefix_list.h"

namespace qs {

// The database at program start: no entries, columns in order 0..4 with widths -2.
DeviceDatabase InitialDatabase();

struct StoreState {
  // Back to program start: the profile all zero (not yet loaded), the database as above with
  // saves allowed, no list hooks, the plain writer, an empty vendor list.
  void Reset() { *this = StoreState{}; }

  BrandingProfile profile{};
  DeviceDatabase database = InitialDatabase();
  DatabaseListHooks listHooks;
  bool savesRefused = false;  // a database file that could not be read is never saved over
  // EncodeLastingState of what the database file holds, as last loaded or saved; empty before
  // the first load.
  std::vector<uint8_t> lastingOnFile;
  // The AV entries, kept in a file of their own; whether that file may be saved over in this
  // run, and the entries it holds as last loaded or saved (none known before the first load).
  std::vector<AvDeviceEntry> avEntries;
  bool avSavesRefused = false;
  std::optional<std::vector<AvDeviceEntry>> avOnFile;
  DatabaseWriter writer;  // empty: write(2)
  std::vector<VendorPrefixEntry> vendorList;
};

// The process's one store.
StoreState& Store();

}  // namespace qs
