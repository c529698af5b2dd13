#include <cstring>

#include "engine/frames.h"
#include "engine/model/device_model.h"
#include "engine/receive_path.h"
#include "membership/membership.h"

namespace qs {

int DetectAndVerifyDevice(NoticeOwner owner, DeviceCredentials& credentials) {
  Notice().WaitCursor();
  const uint8_t* destination = Engine().highSpeed != 0 ? kBroadcastMac : credentials.mac;
  for (int probe = 0; probe < 5; ++probe) {
    SendPoll(Engine().selectedAdapter, SelectedHostMac(), destination);
    uint8_t mac[6];
    std::memcpy(mac, credentials.mac, 6);
    if (WaitPollReply(mac, false)) {
      std::string password(credentials.password, strnlen(credentials.password, kDevicePasswordMax));
      int verified = VerifyOrAddDevice(owner, nullptr, password, credentials.mac);
      SetCredentialsPassword(credentials, password.c_str());
      Notice().ArrowCursor();
      return verified;
    }
  }
  Notice().MessageBox(owner, kDeviceNotDetectedText, "Attention!", NoticeIcon::Warning,
                      NoticeButtons::Ok);
  Notice().ArrowCursor();
  return -1;
}

}  // namespace qs
