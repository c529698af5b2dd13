/*
 * Runs the verification once, after the first answered probe, and returns its result unchanged.
 */
#include "membership/device_probe.h"

#include "membership/membership.h"

namespace qs {

int ProbeThenVerify(NoticeOwner owner, const std::function<bool()>& answers,
                    const std::function<int()>& verify) {
  Notice().WaitCursor();
  for (int probe = 0; probe < kDeviceProbes; ++probe) {
    // There is no delay between probes here, so the pacing comes from the waiting inside answers.
    if (!answers()) continue;
    const int verified = verify();
    Notice().ArrowCursor();
    return verified;
  }
  Notice().MessageBox(owner, kDeviceNotDetectedText, "Attention!", NoticeIcon::Warning,
                      NoticeButtons::Ok);
  Notice().ArrowCursor();
  return -1;
}

}  // namespace qs
