// A capture keeps no HomePlug AV key: the NMK and the DAK of a set-key request are overwritten,
// the rest of the frame (the remote device's address) stays, and a frame cut short is only
// written within its length.
#include <gtest/gtest.h>

#include <vector>

#include "crypto/av_keys.h"
#include "frontend/frame_capture.h"
#include "protocol/av_frames.h"

namespace qs {
namespace {

constexpr MacAddress kHost = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
constexpr MacAddress kRemote = {0x00, 0xB0, 0x52, 0xAA, 0x00, 0x02};
const AvKey kFiller = [] {
  AvKey key;
  key.fill(kCaptureKeyFiller);
  return key;
}();

TEST(AvCaptureRedactionTest, SetKeyRequestsLoseTheirKeys) {
  std::vector<uint8_t> frame =
      BuildSetKeyRequest(kAvLocalDeviceMac, kHost,
                         AvRemoteSetKey(NetworkMembershipKeyOf("Castle Network"), kRemote,
                                        DeviceAccessKeyOf("LNGE-BCDF-GHJK-MNPQ")));
  RedactKeys(frame.data(), frame.size());
  const std::optional<AvSetKey> read = ReadSetKeyRequest(frame.data(), frame.size());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->nmk, kFiller);
  EXPECT_EQ(read->dak, kFiller);
  EXPECT_EQ(read->remote, kRemote);

  // Cut inside the NMK: the part within the length is overwritten, nothing beyond it.
  std::vector<uint8_t> whole =
      BuildSetKeyRequest(kAvLocalDeviceMac, kHost, AvLocalSetKey(NetworkMembershipKeyOf("x")));
  const size_t cut = ReadAvHeader(whole.data(), whole.size())->payloadOffset + 5;
  std::vector<uint8_t> shorter(whole.begin(), whole.begin() + static_cast<long>(cut));
  shorter.push_back(0x5A);  // a guard byte behind the length given
  RedactKeys(shorter.data(), cut);
  EXPECT_EQ(shorter[cut - 1], kCaptureKeyFiller);
  EXPECT_EQ(shorter[cut], 0x5A);

  // Other AV messages are left alone.
  std::vector<uint8_t> version = BuildSoftwareVersionRequest(kAvLocalDeviceMac, kHost);
  const std::vector<uint8_t> before = version;
  RedactKeys(version.data(), version.size());
  EXPECT_EQ(version, before);
}

}  // namespace
}  // namespace qs
