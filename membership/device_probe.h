// The frame of a password check on a device already seen, shared by both families: the device is
// probed up to five times; once it answers its password is verified, and when it never does the
// user is told and nothing is changed. The wait cursor shows meanwhile.
#pragma once

#include <functional>

#include "platform/user_notice.h"

namespace qs {

constexpr int kDeviceProbes = 5;

// `answers` probes once (true when the device answered); `verify` then gives 1 or 0. -1 after
// five probes without an answer.
int ProbeThenVerify(NoticeOwner owner, const std::function<bool()>& answers,
                    const std::function<int()>& verify);

}  // namespace qs
