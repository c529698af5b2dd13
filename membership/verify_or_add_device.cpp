#include <cstring>

#include "engine/av_key_sequences.h"
#include "engine/model/device_model.h"
#include "membership/av_password_path.h"
#include "membership/local_key.h"
#include "membership/membership.h"
#include "membership/password_test.h"
#include "store/device_database.h"

namespace qs {

namespace {

constexpr size_t kEntryNameMax = 31;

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

// The HomePlug 1.0 side of the password test.
PasswordPath HomePlugPasswordPath(DeviceCredentials& credentials) {
  PasswordPath path;
  path.passwordMax = kDevicePasswordMax;
  path.setKey = [&credentials](const std::string& spelling, const char* networkName, bool addMode) {
    SetCredentialsPassword(credentials, spelling.c_str());
    return SetDeviceKey(credentials, networkName, addMode);
  };
  path.record = [&credentials](const std::string&, const char* name, bool addMode) {
    return RecordDevice(credentials, name, addMode);
  };
  path.reapply = ReapplyNetworkKey;
  return path;
}

}  // namespace

int VerifyOrAddDevice(NoticeOwner owner, const char* name, std::string& password,
                      const uint8_t* mac) {
  const bool addMode = mac == nullptr;
  // A device found by its password is moved onto the user's network before it is recorded, so
  // an add that could not be recorded must not start.
  if (addMode && !HasRoomForEntry()) return 0;
  Notice().WaitCursor();

  // A device is verified in its own family. An add tries the password on the HomePlug 1.0
  // network first (unless it is too long for a 1.0 device, or only an AV local device answers),
  // then, when no 1.0 device took it, as the password of an AV device.
  const bool avLocal = SelectedAvNetwork() != nullptr;
  const bool tryAv = addMode ? avLocal : IsAvDevice(mac);
  const bool tryHomePlug = addMode ? password.size() <= static_cast<size_t>(kDevicePasswordMax) &&
                                         (SelectedAdapter().localPresent != 0 || !avLocal)
                                   : !tryAv;
  PasswordTest test;
  if (tryHomePlug) {
    DeviceCredentials credentials{};
    if (!addMode) std::memcpy(credentials.mac, mac, 6);
    test = TestPassword(HomePlugPasswordPath(credentials), password, name, addMode);
  }
  if (test.outcome == PasswordOutcome::NotFound && tryAv) {
    AvCredentials credentials;
    if (!addMode) credentials.mac = MacAt(mac);
    test = TestPassword(AvPasswordPath(credentials), password, name, addMode);
  }

  const bool succeeded = test.outcome == PasswordOutcome::Recorded;
  if (succeeded) {
    if (test.retried) password = test.worked;
    // The entry is on disk before the user hears it is done.
    SaveDatabase();
    Notice().MessageBox(
        owner, addMode ? "Device was added to your network." : "Password Verified as correct.",
        "Success", NoticeIcon::Information, NoticeButtons::Ok);
  } else if (test.outcome == PasswordOutcome::NotFound) {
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
