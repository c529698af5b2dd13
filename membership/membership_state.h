// The owner of the membership operations' state: the progress line they write to and the step of
// a running password check. Touched only on the engine thread.
#pragma once

#include "platform/user_notice.h"

namespace qs {

struct MembershipState {
  // No progress window, step 0.
  void Reset() { *this = MembershipState{}; }

  NoticeOwner progressWindow = nullptr;
  int progressStep = 0;
  // The devices the running or last Set All Devices came to, in its order.
  int devicesReached = 0;
};

// The process's one membership state.
MembershipState& Membership();

}  // namespace qs
