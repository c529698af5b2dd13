// Progress of a running password check, shown in the progress line of the window that waits for
// it. Without a progress window nothing is shown.
#pragma once

#include "platform/user_notice.h"

namespace qs {

// The window whose progress line shows the texts; nullptr clears it.
void SetProgressWindow(NoticeOwner window);

// With a progress window set: 0 resets the step to 0, anything else raises it by one; then the
// step's text is shown. Without one it does nothing.
void AdvanceProgress(int stepFlag);

}  // namespace qs
