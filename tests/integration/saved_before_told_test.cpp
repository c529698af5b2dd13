// Every operation that changes what is stored has it on disk before its outcome box is shown: a
// program killed while the box is open loses nothing the user was told is done. A program told
// to end stops Set All Devices after the device in hand, still moves the local device and saves.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "membership/membership.h"
#include "membership/progress.h"
#include "page_models/password_dialog.h"
#include "protocol/field_text.h"
#include "store/device_database.h"
#include "tests/integration/membership_fixture.h"
#include "tests/support/stored_database.h"

namespace qs::test {
namespace {

const MacAddress kKitchen = MacOf("00:B0:52:00:00:11");
const MacAddress kGarage = MacOf("00:B0:52:00:00:12");
const char* const kKitchenPassword = "KTCH-3J7Q-PZ2M-W8RB";
const char* const kGaragePassword = "GRGE-5T2X-LL9A-QQ4D";

// What the database file held when a box was shown.
struct OnDisk {
  std::string caption;
  test::StoredDatabase stored;

  std::string Network() const { return FieldText(stored.engine->tables[0].networkName); }
  const DeviceEntry* Entry(const MacAddress& mac) const { return stored.Entry(mac.data()); }
};

// Reads the database file whenever a box is shown; reports the program ending once the progress
// line names `endAt`.
class DiskAtBoxNotice : public RecordingNotice {
 public:
  NoticeAnswer MessageBox(NoticeOwner owner, const std::string& text, const std::string& caption,
                          NoticeIcon icon, NoticeButtons buttons) override {
    OnDisk& disk = boxes.emplace_back();
    disk.caption = caption;
    disk.stored = test::ReadStoredDatabase(DatabaseFileName());
    return RecordingNotice::MessageBox(owner, text, caption, icon, buttons);
  }
  void ProgressText(NoticeOwner window, const std::string& text) override {
    if (!endAt.empty() && text.rfind(endAt, 0) == 0) ending = true;
    RecordingNotice::ProgressText(window, text);
  }
  bool Ending() const override { return ending; }

  std::vector<OnDisk> boxes;
  std::string endAt;
  bool ending = false;
};

class SavedBeforeToldTest : public MembershipFixture {
 protected:
  void SetUp() override {
    MembershipFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(
        Start({DeviceConfig(kKitchen, kKitchenPassword), DeviceConfig(kGarage, kGaragePassword)}));
    SetUserNotice(&disk);
  }

  const OnDisk& LastBox() const { return disk.boxes.back(); }

  DiskAtBoxNotice disk;
  int page = 0;
};

TEST_F(SavedBeforeToldTest, SetAllDevicesAndSetLocalDeviceOnly) {
  AddEntry(kKitchen, "Kitchen", kKitchenPassword);
  AddEntry(kGarage, "Garage", kGaragePassword);
  std::strcpy(SelectedTable().networkName, "Castle Network");
  SetAllDevices(&page, SelectedTable().networkName);
  ASSERT_EQ(disk.boxes.size(), 1u);
  EXPECT_EQ(LastBox().caption, "Success");
  ASSERT_TRUE(LastBox().stored.complete);
  EXPECT_EQ(LastBox().Network(), "Castle Network");
  EXPECT_EQ(FieldText(LastBox().Entry(kGarage)->network), "Castle Network");

  std::strcpy(SelectedTable().networkName, "Tower Network");
  SetLocalNetwork(&page, SelectedTable().networkName);
  EXPECT_EQ(LastBox().caption, "Success");
  EXPECT_EQ(LastBox().Network(), "Tower Network");
}

TEST_F(SavedBeforeToldTest, VerifiedPasswordAndAddedDevice) {
  AddEntry(kKitchen, "Kitchen", "");
  std::string password = kKitchenPassword;
  ASSERT_EQ(VerifyOrAddDevice(&page, nullptr, password, kKitchen.data()), 1);
  EXPECT_EQ(LastBox().caption, "Success");
  ASSERT_TRUE(LastBox().stored.complete);
  EXPECT_EQ(FieldText(LastBox().Entry(kKitchen)->password), kKitchenPassword);

  password = kGaragePassword;
  ASSERT_EQ(VerifyOrAddDevice(&page, "Garage", password, nullptr), 1);
  EXPECT_EQ(LastBox().caption, "Success");
  ASSERT_NE(LastBox().Entry(kGarage), nullptr);
  EXPECT_EQ(FieldText(LastBox().Entry(kGarage)->name), "Garage");
}

// The password dialog's check: the typed text is on disk, marked unchecked, before the device
// says it is wrong; afterwards it is marked wrong.
TEST_F(SavedBeforeToldTest, TypedPasswordIsOnDiskBeforeAWrongOneIsTold) {
  AddEntry(kKitchen, "Kitchen", "");
  PasswordDialogState state;
  state.entry = 1;
  ASSERT_TRUE(ConfirmSetDevicePassword(&page, state, "WRNG-PASS-WORD-XXXX"));
  ASSERT_EQ(disk.boxes.size(), 1u);
  EXPECT_EQ(LastBox().caption, "Attention!");
  EXPECT_EQ(FieldText(LastBox().Entry(kKitchen)->password), "CHECK WRNG-PASS-WORD-XXXX");
  EXPECT_EQ(FieldText(Database().entries[0].password), "Not WRNG-PASS-WORD-XXXX");
}

TEST_F(SavedBeforeToldTest, EndingStopsSetAllDevicesAfterTheDeviceInHand) {
  AddEntry(kKitchen, "Kitchen", kKitchenPassword);
  AddEntry(kGarage, "Garage", kGaragePassword);
  std::strcpy(SelectedTable().networkName, "Castle Network");
  disk.endAt = "Setting device 1 of 2";
  SetProgressWindow(&page);
  SetAllDevices(&page, SelectedTable().networkName);
  SetProgressWindow(nullptr);

  EXPECT_EQ(DevicesReached(), 1);
  EXPECT_TRUE(OnNetwork(kKitchen, "Castle Network"));
  EXPECT_TRUE(OnNetwork(kGarage, "HomePlug"));
  EXPECT_TRUE(OnNetwork(kLocalMac, "Castle Network"));
  ASSERT_EQ(disk.boxes.size(), 1u);
  EXPECT_EQ(LastBox().caption, "Attention!");
  EXPECT_EQ(LastBox().Network(), "Castle Network");
  EXPECT_EQ(FieldText(LastBox().Entry(kKitchen)->network), "Castle Network");
  EXPECT_EQ(FieldText(LastBox().Entry(kGarage)->network), "HomePlug");
}

}  // namespace
}  // namespace qs::test
