// Progress of a running operation, shown in the progress line of the window that waits for it:
// the steps of a password check, and the device Set All Devices is working on. Without a progress
// window nothing is shown.
#pragma once

#include <cstdint>
#include <string>

#include "platform/user_notice.h"

namespace qs {

// The window whose progress line shows the texts; nullptr clears it.
void SetProgressWindow(NoticeOwner window);

// With a progress window set: 0 resets the step to 0, anything else raises it by one; then the
// step's text is shown. Without one it does nothing.
void AdvanceProgress(int stepFlag);

// With a progress window set: shows "Setting device <number> of <count>: <name> (<MAC>)".
void ShowDeviceProgress(int number, int count, const std::string& name, const uint8_t mac[6]);

}  // namespace qs
