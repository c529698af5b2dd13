/*
 * Derives a key from a network name, hands it to ApplyLocalKey and reports the outcome in a
 * message box, returning 1 when the key was applied and 0 otherwise.
 */
#include <cstdio>

#include "security/key_derivation.h"
#include "security/local_key.h"
#include "security/membership.h"

namespace qs {

int SetLocalNetwork(NoticeOwner owner, const char* networkName) {
  Notice().WaitCursor();
  const NetworkKey key = KeyOf(networkName);
  bool applied = ApplyLocalKey(key.data());
  if (applied) {
    char text[128];
    std::snprintf(text, sizeof text, "%s to '%s'", "Local network set", networkName);
    Notice().MessageBox(owner, text, "Success", NoticeIcon::Information, NoticeButtons::Ok);
  } else {
    Notice().MessageBox(owner, "Unable to complete the command.", "Problem Occurred",
                        NoticeIcon::Error, NoticeButtons::Ok);
  }
  // Both outcomes come through here, so the wait cursor is undone either way.
  Notice().ArrowCursor();
  return applied ? 1 : 0;
}

}  // namespace qs
