// The password test shared by both device families: a device password, then its other spellings,
// tried on a throw-away network; the device that took one is moved to the selected network and
// recorded; the local device is put back on the selected network whatever happened. Each family
// gives its own way of keying a device, recording it and putting its local device back.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace qs {

struct PasswordPath {
  size_t passwordMax;  // a spelling longer than this cannot be the device's password
  // Keys the device with the password `spelling`: on the network of `networkName`, or with
  // nullptr on a throw-away one; in add mode whichever device the password belongs to. The device
  // found stays in the path's credentials for the next call.
  std::function<bool(const std::string& spelling, const char* networkName, bool addMode)> setKey;
  // Records the device verified with `spelling` in its entry (add mode: under `name`). False when
  // it could not be recorded; the user has then been told why.
  std::function<bool(const std::string& spelling, const char* name, bool addMode)> record;
  // Puts the local device back on the selected network.
  std::function<void()> reapply;
};

enum class PasswordOutcome { NotFound, Recorded, NotRecorded };

struct PasswordTest {
  PasswordOutcome outcome = PasswordOutcome::NotFound;
  std::string worked;    // the last spelling tried: the one that worked after success
  bool retried = false;  // a spelling other than the typed one was needed
};

// Tries `typed`, then its upper-case and its dashed spelling (a spelling equal to the typed text
// is not sent again), advancing the progress at every stage.
PasswordTest TestPassword(const PasswordPath& path, const std::string& typed, const char* name,
                          bool addMode);

}  // namespace qs
