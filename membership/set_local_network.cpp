#include <cstdio>

#include "crypto/key_derivation.h"
#include "engine/av_key_sequences.h"
#include "engine/model/device_model.h"
#include "membership/av_network_key.h"
#include "membership/local_key.h"
#include "membership/membership.h"
#include "membership/network_name.h"
#include "store/device_database.h"

namespace qs {

int SetLocalNetwork(NoticeOwner owner, const char* networkName) {
  Notice().WaitCursor();
  // Each local device that answers takes the key of its family, the HomePlug 1.0 one first; with
  // neither answering the 1.0 installation is tried, and fails.
  const bool avLocal = SelectedAvNetwork() != nullptr;
  bool applied = true;
  if (SelectedAdapter().localPresent != 0 || !avLocal) {
    const NetworkKey key = KeyOf(networkName);
    applied = ApplyLocalKey(key.data());
  }
  if (applied && avLocal) applied = ApplyAvLocalKey(AvNetworkKeyOf(networkName));
  if (applied) {
    // On disk before the user hears it is done.
    SaveDatabase();
    // The name of a private network is its password: the confirmation shows it masked.
    char text[128];
    std::snprintf(text, sizeof text, "%s to '%s'", "Local network set",
                  MaskedNetworkText(networkName).c_str());
    Notice().MessageBox(owner, text, "Success", NoticeIcon::Information, NoticeButtons::Ok);
  } else {
    Notice().MessageBox(owner, "Unable to complete the command.", "Problem Occurred",
                        NoticeIcon::Error, NoticeButtons::Ok);
  }
  Notice().ArrowCursor();
  return applied ? 1 : 0;
}

}  // namespace qs
