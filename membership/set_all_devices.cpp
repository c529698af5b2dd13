#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/av_key_sequences.h"
#include "engine/model/device_model.h"
#include "membership/av_network_key.h"
#include "membership/local_key.h"
#include "membership/membership.h"
#include "membership/membership_state.h"
#include "membership/network_name.h"
#include "membership/progress.h"
#include "protocol/mac_text.h"
#include "store/av_device_entries.h"
#include "store/device_database.h"

namespace qs {

namespace {

// Moves the device of an AV entry: only with a verified password, through the AV local device.
// The entry of the AV local device itself counts as done without any frame.
bool MoveAvEntry(AvDeviceEntry& entry, const char* networkName, int& lastResult) {
  const AvNetwork* network = SelectedAvNetwork();
  if (network != nullptr && network->local.mac == entry.mac) return true;
  if (network == nullptr || !entry.verified) return false;
  AvCredentials credentials;
  credentials.password = entry.password;
  credentials.mac = entry.mac;
  lastResult = SetAvDeviceKey(credentials, networkName, false) ? 1 : 0;
  if (lastResult != 0) entry.network = networkName;
  return lastResult != 0;
}

}  // namespace

int DevicesReached() {
  return Membership().devicesReached;
}

int SetAllDevices(NoticeOwner owner, const char* networkName) {
  Notice().WaitCursor();
  int lastResult = 0;
  int& reached = Membership().devicesReached;
  reached = 0;
  if (CheckNetworkName(networkName) == 0) {
    Notice().MessageBox(owner, kInvalidNetworkNameText, "Invalid Entry", NoticeIcon::Error,
                        NoticeButtons::Ok);
    Notice().ArrowCursor();
    return lastResult;
  }

  DeviceDatabase& database = Database();
  const int homePlugCount = std::clamp(database.count, 0, kEntryCapacity);
  std::vector<AvDeviceEntry>& avEntries = AvEntries();
  const int count = homePlugCount + static_cast<int>(avEntries.size());
  int done = 0;
  std::string notAdded;  // "name (MAC)", a line for each device left out
  // A program told to end stops after the device in hand; the local device still follows the
  // devices moved so far, and the outcome says that some were not.
  for (int i = 0; i < homePlugCount && !Notice().Ending(); ++i) {
    DeviceEntry& entry = database.entries[i];
    reached = i + 1;
    const std::string name(entry.name, strnlen(entry.name, sizeof entry.name));
    ShowDeviceProgress(i + 1, count, name, entry.mac);
    DeviceCredentials credentials{};
    char stored[sizeof entry.password + 1] = {};
    std::memcpy(stored, entry.password, sizeof entry.password);
    SetCredentialsPassword(credentials, stored);
    std::memcpy(credentials.mac, entry.mac, 6);
    if (MacEqual(credentials.mac, SelectedTable().localMac)) {
      ++done;
      continue;
    }
    lastResult = SetDeviceKey(credentials, networkName, false) ? 1 : 0;
    if (lastResult != 0) {
      std::memset(entry.network, 0, sizeof entry.network);
      std::strncpy(entry.network, networkName, sizeof entry.network - 1);
      ++done;
    } else {
      notAdded += (notAdded.empty() ? "" : "\n") + name + " (" + MacText(entry.mac) + ")";
    }
  }
  // Then the AV devices, counted like the others.
  for (size_t i = 0; i < avEntries.size() && !Notice().Ending(); ++i) {
    AvDeviceEntry& entry = avEntries[i];
    reached = homePlugCount + static_cast<int>(i) + 1;
    ShowDeviceProgress(homePlugCount + static_cast<int>(i) + 1, count, entry.name,
                       entry.mac.data());
    if (MoveAvEntry(entry, networkName, lastResult))
      ++done;
    else
      notAdded +=
          (notAdded.empty() ? "" : "\n") + entry.name + " (" + MacText(entry.mac.data()) + ")";
  }

  ReapplyNetworkKey();
  ReapplyAvNetworkKey();
  // The new name and the devices that took it are on disk before the user hears the outcome.
  SaveDatabase();

  if (done == count)
    Notice().MessageBox(owner, "Devices were all added to your network.", "Success",
                        NoticeIcon::Information, NoticeButtons::Ok);
  else if (done > 0)
    Notice().DetailedMessageBox(owner, "Some Devices could not be added to your network.",
                                "Attention!", NoticeIcon::Warning, NoticeButtons::Ok, notAdded);
  else
    // The local device is on the new network now, without any of the others: say so.
    Notice().MessageBox(owner, kNoDeviceAddedText, "Attention!", NoticeIcon::Warning,
                        NoticeButtons::Ok);
  Notice().ArrowCursor();
  return lastResult;
}

}  // namespace qs
