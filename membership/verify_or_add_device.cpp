#include <cstring>

#include "crypto/password_variants.h"
#include "engine/model/device_model.h"
#include "membership/local_key.h"
#include "membership/membership.h"
#include "membership/progress.h"
#include "store/device_database.h"

namespace qs {

namespace {

constexpr size_t kEntryNameMax = 31;

// Tries the next spelling of the typed password after a failed attempt. A spelling equal to the
// typed text was tried already; a dashed one longer than a device password cannot be right.
bool TryVariant(DeviceCredentials& credentials, const std::string& typed,
                const std::string& variant, bool addMode) {
  if (variant.size() > static_cast<size_t>(kDevicePasswordMax)) return false;
  SetCredentialsPassword(credentials, variant.c_str());
  if (variant == typed) return false;
  return SetDeviceKey(credentials, nullptr, addMode);
}

// Records the device in its database entry, appending one when it has none. False when the
// database has no room for another entry (the user has been told).
bool RecordDevice(const DeviceCredentials& credentials, const char* name, bool addMode) {
  int position = FindEntryByMac(credentials.mac);
  if (position == 0) position = AppendEntry(credentials.mac);
  if (position == 0) return false;
  DeviceEntry& entry = Database().entries[position - 1];
  if (addMode) {
    std::memset(entry.name, 0, sizeof entry.name);
    if (name != nullptr) std::memcpy(entry.name, name, strnlen(name, kEntryNameMax));
  }
  std::memset(entry.password, 0, sizeof entry.password);
  std::memcpy(entry.password, credentials.password, std::strlen(credentials.password));
  const std::string network = SelectedNetworkName();
  std::memset(entry.network, 0, sizeof entry.network);
  std::memcpy(entry.network, network.data(), network.size());
  entry.verified = 1;
  return true;
}

}  // namespace

int VerifyOrAddDevice(NoticeOwner owner, const char* name, std::string& password,
                      const uint8_t* mac) {
  const bool addMode = mac == nullptr;
  // A device found by its password is moved onto the user's network before it is recorded, so
  // an add that could not be recorded must not start.
  if (addMode && !HasRoomForEntry()) return 0;
  Notice().WaitCursor();
  DeviceCredentials credentials{};
  SetCredentialsPassword(credentials, password.c_str());
  if (!addMode) std::memcpy(credentials.mac, mac, 6);

  bool found = SetDeviceKey(credentials, nullptr, addMode);
  bool retried = false;
  for (int attempt = 1; !found && attempt <= 3; ++attempt) {
    AdvanceProgress(1);
    retried = true;
    if (attempt == 1)
      found = TryVariant(credentials, password, UpperCasePassword(credentials.password), addMode);
    else if (attempt == 2)
      found =
          TryVariant(credentials, password, InsertPasswordDashes(credentials.password), addMode);
  }

  bool succeeded = false;
  bool databaseFull = false;
  if (found) {
    AdvanceProgress(1);
    const std::string network = SelectedNetworkName();
    if (SetDeviceKey(credentials, network.c_str(), false)) {
      succeeded = RecordDevice(credentials, name, addMode);
      databaseFull = !succeeded;
    }
  }

  AdvanceProgress(1);
  ReapplyNetworkKey();

  if (succeeded) {
    if (retried) password = credentials.password;
    // The entry is on disk before the user hears it is done.
    SaveDatabase();
    Notice().MessageBox(
        owner, addMode ? "Device was added to your network." : "Password Verified as correct.",
        "Success", NoticeIcon::Information, NoticeButtons::Ok);
  } else if (!databaseFull) {
    Notice().MessageBox(owner,
                        addMode ? "A Device With The Entered Password Was Not Detected. \nPlease "
                                  "Check The Password and Check Your Device Connection."
                                : "The Device Password Entered is Invalid.\nPlease check it and "
                                  "try again.",
                        "Attention!", NoticeIcon::Warning, NoticeButtons::Ok);
  }
  Notice().ArrowCursor();
  return succeeded ? 1 : 0;
}

}  // namespace qs
