/*
 * Packs AV keying, recording and restoring into the callbacks of a PasswordPath. They share one
 * credentials record by reference: setKey stores the spelling and receives the device's MAC, and
 * record reads both, so it belongs after a successful setKey. The record must outlive the path.
 */
#include "membership/av_password_path.h"

#include "engine/av_key_sequences.h"
#include "engine/model/av_stations.h"
#include "membership/av_network_key.h"
#include "membership/local_key.h"
#include "platform/user_notice.h"
#include "store/av_device_entries.h"

namespace qs {

namespace {

// Records the AV device of `credentials` in its AV entry, appending one when it has none.
bool RecordAvDevice(const AvCredentials& credentials, const char* name, bool addMode) {
  AvDeviceEntry* entry = FindAvEntry(credentials.mac.data());
  // Looking up first lets a device that is added again reuse its entry; only a new MAC can meet
  // the full list.
  if (entry == nullptr) entry = AppendAvEntry(credentials.mac.data());
  if (entry == nullptr) {
    Notice().MessageBox(nullptr, kAvEntriesFullText, "Attention!", NoticeIcon::Warning,
                        NoticeButtons::Ok);
    return false;
  }
  // Verify mode keeps the stored name; in add mode a null name becomes an empty one.
  if (addMode) entry->name = std::string(name != nullptr ? name : "").substr(0, kAvNameLength);
  entry->password = credentials.password.substr(0, kAvPasswordLength);
  entry->network = SelectedNetworkName();
  entry->verified = true;
  return true;
}

}  // namespace

bool IsAvDevice(const uint8_t* mac) {
  return FindAvStation(mac) != nullptr || FindAvEntry(mac) != nullptr;
}

PasswordPath AvPasswordPath(AvCredentials& credentials) {
  PasswordPath path;
  path.passwordMax = kAvDevicePasswordMax;
  path.setKey = [&credentials](const std::string& spelling, const char* networkName, bool addMode) {
    credentials.password = spelling;
    return SetAvDeviceKey(credentials, networkName, addMode);
  };
  // The password argument is ignored because setKey left the spelling it tried last in the
  // credentials.
  path.record = [&credentials](const std::string&, const char* name, bool addMode) {
    return RecordAvDevice(credentials, name, addMode);
  };
  path.reapply = ReapplyAvNetworkKey;
  return path;
}

}  // namespace qs
