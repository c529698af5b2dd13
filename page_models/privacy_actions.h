// The Privacy page's work: the network name it shows, the public default, and placing the local
// device only or every device with a known password on the network of a typed name.
#pragma once

#include <string>

#include "platform/user_notice.h"

namespace qs {

enum class PrivacyTarget { LocalDeviceOnly, AllDevices };

// The name the page shows when it becomes active: the selected network name, "HomePlug" when it
// was empty (stored as such).
std::string NetworkNameForEdit();

// "Use Default (Public Network)": stores "HomePlug" as the selected network name and returns it;
// nothing is sent.
std::string UseDefaultNetworkName();

// "Set Local Device Only" / "Set All Devices" with the typed name (read as at most 78
// characters). False when the name is refused by the length or character rule, with its message
// (nothing stored, nothing sent). Otherwise the name is stored, the operation runs with scanning
// paused, shows its own messages and its progress in the page's progress line, the device list is
// reset (the database saved), and `result` receives the operation's result. When the local device
// could not be placed on the network, the name it is still on is stored back.
bool PlaceOnNetwork(NoticeOwner page, const std::string& typed, PrivacyTarget target,
                    int* result = nullptr);

}  // namespace qs
