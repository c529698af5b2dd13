/*
 * Checks the table of remote devices and the scanning switch through state that the functions
 * under test share: the selected adapter, its device table and the engine. Addresses come from
 * NthMac, which varies only the last byte, so each number gives a distinct device. The tests add
 * devices, then look straight into the table slots, which makes slot order part of what they pin
 * down. Notices are read back from the fixture's recorded messages.
 */
#include "engine/model/device_model.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/user_notice.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

using test::Mac;

class DeviceModelTest : public test::Fixture {};

std::vector<uint8_t> NthMac(int n) {
  return {0x00, 0x11, 0x22, 0x33, 0x44, static_cast<uint8_t>(n)};
}

TEST_F(DeviceModelTest, ScanningGateTokensNest) {
  // The return value is the state before the call, so a caller can hand it back later to restore
  // what it found.
  EXPECT_EQ(SetScanningEnabled(0), 1);  // was enabled
  EXPECT_EQ(SetScanningEnabled(0), 0);  // was already paused
  EXPECT_EQ(Engine().scanPaused, 1);
  SetScanningEnabled(0);  // inner restore keeps the pause
  EXPECT_EQ(Engine().scanPaused, 1);
  SetScanningEnabled(1);  // outer restore enables
  EXPECT_EQ(Engine().scanPaused, 0);
}

TEST_F(DeviceModelTest, RefreshKeepsSlotAndHistory) {
  auto mac = NthMac(1);
  AddOrRefreshRemoteDevice(mac.data());
  RemoteDevice& slot = SelectedTable().devices[0];
  EXPECT_EQ(slot.kind, 1);
  EXPECT_EQ(slot.missesLeft, 3);
  slot.present = 0;
  slot.misses = 3;
  slot.kind = 2;
  slot.stats.highest = 9.5;
  std::strcpy(slot.versionText, "Version 1.4");
  // Adding another device in between shows that the refresh finds its slot by address, not by
  // taking the latest one.
  AddOrRefreshRemoteDevice(NthMac(2).data());
  AddOrRefreshRemoteDevice(mac.data());
  EXPECT_EQ(FindRemoteDevice(mac.data()), &slot);
  EXPECT_EQ(slot.present, 1);
  EXPECT_EQ(slot.sent, 2);
  EXPECT_EQ(slot.misses, 3);
  EXPECT_EQ(slot.kind, 2);  // a refresh leaves the kind alone
  EXPECT_EQ(slot.stats.highest, 9.5);
  EXPECT_STREQ(slot.versionText, "Version 1.4");
}

TEST_F(DeviceModelTest, LocalDeviceIsNeverRemote) {
  auto local = Mac("00:B0:52:00:00:01");
  std::memcpy(SelectedAdapter().localMac, local.data(), 6);
  AddOrRefreshRemoteDevice(local.data());
  EXPECT_FALSE(MacIsSet(SelectedTable().devices[0].mac));
}

TEST_F(DeviceModelTest, AllZeroMacFindsNothing) {
  uint8_t zero[6] = {};
  EXPECT_EQ(FindRemoteDevice(zero), nullptr);
}

TEST_F(DeviceModelTest, ThirtyThirdDeviceWarnsAndTakesLastSlot) {
  for (int i = 0; i < 32; ++i) AddOrRefreshRemoteDevice(NthMac(i).data());
  EXPECT_TRUE(notice.messages.empty());
  // Numbers 0 to 31 filled slots 0 to 31, so this one replaces number 31 in the last slot.
  AddOrRefreshRemoteDevice(NthMac(32).data());
  ASSERT_EQ(notice.messages.size(), 1u);
  EXPECT_EQ(notice.messages[0].caption, "Problem Occurred");
  EXPECT_EQ(notice.messages[0].owner, nullptr);
  EXPECT_EQ(notice.messages[0].icon, NoticeIcon::None);
  EXPECT_EQ(notice.messages[0].buttons, NoticeButtons::Ok);
  EXPECT_TRUE(MacEqual(SelectedTable().devices[31].mac, NthMac(32).data()));
  // The overwritten device is new again when it answers.
  AddOrRefreshRemoteDevice(NthMac(31).data());
  EXPECT_EQ(notice.messages.size(), 2u);
}

}  // namespace
}  // namespace qs
