/*
 * Checks the password of a known device by supplying ProbeThenVerify with a poll as the probe and
 * VerifyOrAddDevice as the check.
 */
#include <cstring>

#include "engine/frames.h"
#include "engine/model/device_model.h"
#include "engine/receive_path.h"
#include "membership/device_probe.h"
#include "membership/membership.h"

namespace qs {

int DetectAndVerifyDevice(NoticeOwner owner, DeviceCredentials& credentials) {
  // In high speed mode the poll is broadcast, yet the wait below is still given the device's own
  // MAC.
  const uint8_t* destination = Engine().highSpeed != 0 ? kBroadcastMac : credentials.mac;
  auto answers = [&credentials, destination] {
    SendPoll(Engine().selectedAdapter, SelectedHostMac(), destination);
    // The wait works on a copy, so the credentials keep their MAC.
    uint8_t mac[6];
    std::memcpy(mac, credentials.mac, 6);
    return WaitPollReply(mac, false);
  };
  auto verify = [owner, &credentials] {
    std::string password(credentials.password, strnlen(credentials.password, kDevicePasswordMax));
    const int verified = VerifyOrAddDevice(owner, nullptr, password, credentials.mac);
    // The password is written back so that the caller sees the spelling the check left in the
    // string.
    SetCredentialsPassword(credentials, password.c_str());
    return verified;
  };
  return ProbeThenVerify(owner, answers, verify);
}

}  // namespace qs
