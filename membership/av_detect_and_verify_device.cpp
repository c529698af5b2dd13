#include <algorithm>

#include "membership/av_local_key.h"
#include "membership/membership.h"

namespace qs {

namespace {
constexpr int kProbes = 5;
constexpr uint32_t kProbeWaitMs = 200;
}  // namespace

int DetectAndVerifyAvDevice(NoticeOwner owner, AvCredentials& credentials) {
  Notice().WaitCursor();
  for (int probe = 0; probe < kProbes; ++probe) {
    const auto stations = ListAvStations(kProbeWaitMs);
    if (!stations ||
        std::find(stations->begin(), stations->end(), credentials.mac) == stations->end())
      continue;
    const int verified =
        VerifyOrAddDevice(owner, nullptr, credentials.password, credentials.mac.data());
    Notice().ArrowCursor();
    return verified;
  }
  Notice().MessageBox(owner, kDeviceNotDetectedText, "Attention!", NoticeIcon::Warning,
                      NoticeButtons::Ok);
  Notice().ArrowCursor();
  return -1;
}

}  // namespace qs
