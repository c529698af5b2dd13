#include <algorithm>

#include "engine/av_key_sequences.h"
#include "membership/device_probe.h"
#include "membership/membership.h"

namespace qs {

namespace {
constexpr uint32_t kProbeWaitMs = 200;
}  // namespace

int DetectAndVerifyAvDevice(NoticeOwner owner, AvCredentials& credentials) {
  // An AV device answers when the AV local device's network lists it.
  auto answers = [&credentials] {
    const auto stations = ListAvStations(kProbeWaitMs);
    return stations &&
           std::find(stations->begin(), stations->end(), credentials.mac) != stations->end();
  };
  auto verify = [owner, &credentials] {
    return VerifyOrAddDevice(owner, nullptr, credentials.password, credentials.mac.data());
  };
  return ProbeThenVerify(owner, answers, verify);
}

}  // namespace qs
