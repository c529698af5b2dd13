/*
 * Checks how the bytes of a branding profile turn into settings, and what a load passes on to the
 * scanning engine. The tests build a 267-byte image in memory, write it under the profile's file
 * name, load it and compare the outcome. Profile() and Engine() keep their values from one load to
 * the next, so several tests first put in the opposite of what they expect, to prove that the load
 * wrote it. The last test also goes the other way, from a profile to bytes and back.
 */
#include "store/branding_profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/model/records.h"
#include "frontend/startup.h"
#include "store/branding_defaults.h"
#include "store/branding_profile_writer.h"
#include "store/device_database.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

// An OEMPrefs.dat image written field by field at the file's offsets.
struct ProfileFile {
  // Starts all zero, so a field the test leaves out reads as 0 and a text shorter than its field
  // is already terminated.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kProfileFileSize, 0);

  // Low byte first. The step through uint16_t fixes the bit pattern of a negative value before the
  // shift: -2 is stored as FE FF.
  ProfileFile& Put16(size_t offset, int16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
    return *this;
  }
  ProfileFile& Put32(size_t offset, int32_t value) {
    // Low byte first again: 70000 is 0x00011170 and is stored as 70 11 01 00.
    for (int i = 0; i < 4; ++i)
      bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    return *this;
  }
  // Adds no terminator and does not check the end, so offset plus length must stay within the 267
  // bytes.
  ProfileFile& PutText(size_t offset, const std::string& text) {
    std::memcpy(bytes.data() + offset, text.data(), text.size());
    return *this;
  }
};

// Every field set to a value that differs from its default and from its neighbours.
ProfileFile FullProfile() {
  ProfileFile file;
  // The fields lie without padding: the 32-bit colour at 6 follows straight after the 16-bit value
  // at 4. The texts at 32, 96, 163 and 187 are 64, 64, 24 and 80 bytes wide, with the three prefix
  // bytes at 160, so the last one ends at 187 + 80 = 267.
  file.Put32(0, 45)
      .Put16(4, 0x0203)
      .Put32(6, 0x00123456)
      .Put16(10, 16)
      .Put16(12, 20)
      .Put16(14, -2)
      .Put16(16, 0)
      .Put16(18, 11)
      .Put16(20, 311)
      .Put16(22, 81)
      .Put16(24, 26)
      .Put16(26, 0)
      .Put16(28, 2)
      .Put16(30, 0)
      .PutText(32, "http://example.test/support")
      .PutText(96, "Branded Net Manager")
      .PutText(163, "Branded Devices Inc")
      .PutText(187, "Branded notice line");
  file.bytes[160] = 0x00;  // vendorPrefix
  file.bytes[161] = 0x1A;
  file.bytes[162] = 0x2B;
  return file;
}

class BrandingProfileTest : public test::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // Without this a test could pass on values that an earlier one had loaded.
    Profile() = BrandingProfile{};
  }

  void Load(const std::vector<uint8_t>& bytes) {
    WriteFile(kProfileFileName, bytes);
    LoadProfile(StartupOptions{});
  }
};

TEST_F(BrandingProfileTest, MissingFileGivesTheDefaults) {
  // The opposite of the expected 0, so the check below proves that loading the defaults also sets
  // the gate.
  Engine().scanPaused = 1;
  LoadProfile(StartupOptions{});
  const BrandingProfile& p = Profile();
  EXPECT_STREQ(p.productName, "Quillstream Utility");
  EXPECT_STREQ(p.webAddress, kDefaultWebAddress);
  EXPECT_STREQ(p.noticeText, kDefaultNoticeText);
  // Strictly less, because the terminator needs a byte too; a default as long as its field would
  // be cut.
  EXPECT_LT(std::strlen(kDefaultWebAddress), sizeof p.webAddress);
  EXPECT_LT(std::strlen(kDefaultNoticeText), sizeof p.noticeText);
  EXPECT_EQ(p.scanPeriod, 30);
  EXPECT_EQ(p.iconSize, 24);
  EXPECT_EQ(p.iconsOff, 0);
  EXPECT_EQ(p.showRateColumn, 1);
  EXPECT_EQ(p.showQualityColumn, 1);
  EXPECT_EQ(p.twelveHourClock, 1);
  EXPECT_EQ(p.autoScan, 1);
  EXPECT_EQ(p.diagnosticsLevel, 0);
  EXPECT_EQ(p.qualityStyle, 0);
  EXPECT_EQ(p.listTextColor, 0);
  EXPECT_EQ(p.reservedA, 1);
  EXPECT_EQ(p.reservedB, 10);
  EXPECT_EQ(p.reservedC, 310);
  EXPECT_EQ(p.reservedD, 80);
  EXPECT_EQ(p.reservedE, 25);
  EXPECT_STREQ(p.vendorName, "");
  EXPECT_EQ(p.vendorPrefix[0] | p.vendorPrefix[1] | p.vendorPrefix[2], 0);
  EXPECT_EQ(Engine().scanPeriod, 30);
  EXPECT_EQ(Engine().scanPaused, 0);  // autoScan 1 opens the gate
  EXPECT_EQ(Database().sortAscending, 1);
  EXPECT_EQ(Database().sortColumn, 1);
}

TEST_F(BrandingProfileTest, FullFileIsReadFieldByField) {
  // A longer file is read only up to its 267th byte.
  std::vector<uint8_t> longer = FullProfile().bytes;
  // The 33 extra bytes are non-zero, so any that slipped into a text field would show.
  longer.resize(300, 0x7F);
  for (const auto& bytes : {FullProfile().bytes, longer}) {
    SCOPED_TRACE(bytes.size());
    // Cleared for the second pass, which would otherwise find the first pass's values already in
    // place.
    Profile() = BrandingProfile{};
    Engine().scanPaused = 0;
    Load(bytes);
    const BrandingProfile& p = Profile();
    EXPECT_EQ(p.scanPeriod, 45);
    EXPECT_EQ(p.qualityStyle, 0x0203);
    EXPECT_EQ(p.listTextColor, 0x00123456);
    EXPECT_EQ(p.iconSize, 16);
    EXPECT_EQ(p.iconsOff, 0);
    EXPECT_EQ(p.diagnosticsLevel, 20);
    EXPECT_EQ(p.reservedA, -2);
    EXPECT_EQ(p.autoScan, 0);
    EXPECT_EQ(p.reservedB, 11);
    EXPECT_EQ(p.reservedC, 311);
    EXPECT_EQ(p.reservedD, 81);
    EXPECT_EQ(p.reservedE, 26);
    EXPECT_EQ(p.showRateColumn, 0);
    // The 2 stays 2: the switch is not reduced to 0 or 1.
    EXPECT_EQ(p.showQualityColumn, 2);
    EXPECT_EQ(p.twelveHourClock, 0);
    EXPECT_STREQ(p.webAddress, "http://example.test/support");
    EXPECT_STREQ(p.productName, "Branded Net Manager");
    EXPECT_EQ(p.vendorPrefix[0], 0x00);
    EXPECT_EQ(p.vendorPrefix[1], 0x1A);
    EXPECT_EQ(p.vendorPrefix[2], 0x2B);
    EXPECT_STREQ(p.vendorName, "Branded Devices Inc");
    EXPECT_STREQ(p.noticeText, "Branded notice line");
    EXPECT_EQ(Engine().scanPeriod, 45);
    EXPECT_EQ(Engine().scanPaused, 1);  // autoScan 0 starts paused
    EXPECT_EQ(Database().sortAscending, 1);
    EXPECT_EQ(Database().sortColumn, 1);
  }
}

TEST_F(BrandingProfileTest, ShortFileLeavesTheRestZero) {
  struct Case {
    size_t size;
    const char* productName;
    const char* webAddress;
    int16_t qualityStyle;
  };
  // 32 bytes keep every switch but no text; 100 bytes stop four bytes into the product name; 5
  // bytes hold only the low byte of qualityStyle.
  const Case cases[] = {
      {32, "", "", 0x0203},
      {100, "Bran", "http://example.test/support", 0x0203},
      {5, "", "", 0x0003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ProfileFile file = FullProfile();
    // FullProfile has 0 here, which looks the same as a missing field. With 1 in the last two of
    // the 32 bytes, the first case proves that they are read.
    file.Put16(30, 1);
    std::vector<uint8_t> bytes(file.bytes.begin(), file.bytes.begin() + c.size);
    // The profile is not reset between cases, so the load itself has to clear what the previous
    // file left, such as "Bran" and the icon size 16 before the 5-byte case.
    Load(bytes);
    const BrandingProfile& p = Profile();
    EXPECT_STREQ(p.productName, c.productName);
    EXPECT_STREQ(p.webAddress, c.webAddress);
    EXPECT_STREQ(p.vendorName, "");
    EXPECT_STREQ(p.noticeText, "");
    EXPECT_EQ(p.qualityStyle, c.qualityStyle);
    // Even the 5-byte file holds all four bytes of this field.
    EXPECT_EQ(p.scanPeriod, 45);
    if (c.size >= 32) {
      EXPECT_EQ(p.twelveHourClock, 1);
      EXPECT_EQ(p.showQualityColumn, 2);
      EXPECT_EQ(p.iconSize, 16);
    } else {
      // Zero and not the defaults 1 and 24: a short file is not topped up from the defaults.
      EXPECT_EQ(p.twelveHourClock, 0);
      EXPECT_EQ(p.iconSize, 0);
      EXPECT_EQ(p.iconsOff, 1);
    }
  }
}

TEST_F(BrandingProfileTest, ScanPeriodIsClampedAndHandedOverAsSixteenBits) {
  struct Case {
    int32_t stored;
    int32_t profile;
    int32_t engine;
  };
  // The profile keeps the full 32 bits, raised to at least 1, while the engine gets the low 16 as
  // a signed number: 70000 is 0x11170, which leaves 0x1170 = 4464, and 0x18000 leaves 0x8000 =
  // -32768.
  const Case cases[] = {
      {0, 1, 1},    {-5, 1, 1},           {1, 1, 1},
      {30, 30, 30}, {70000, 70000, 4464}, {0x00018000, 0x00018000, -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Load(ProfileFile().Put32(0, c.stored).bytes);
    EXPECT_EQ(Profile().scanPeriod, c.profile);
    EXPECT_EQ(Engine().scanPeriod, c.engine);
  }
}

TEST_F(BrandingProfileTest, ValuesAreKeptAsRead) {
  // A colour above 4 is a colour value itself; an icon size of 0 switches icons off; any
  // non-zero autoScan enables scanning.
  Engine().scanPaused = 1;
  Load(ProfileFile().Put32(6, 5).Put16(10, 0).Put16(16, 7).bytes);
  EXPECT_EQ(Profile().listTextColor, 5);
  EXPECT_EQ(Profile().iconsOff, 1);
  EXPECT_EQ(Profile().autoScan, 7);
  EXPECT_EQ(Engine().scanPaused, 0);
}

TEST_F(BrandingProfileTest, UnterminatedTextsAreCutToTheirWidth) {
  ProfileFile file;
  file.PutText(32, std::string(64, 'W'))
      .PutText(96, std::string(64, 'P'))
      .PutText(163, std::string(24, 'V'))
      .PutText(187, std::string(80, 'N'));
  // With the prefix filled as well, no byte from 32 to 266 is zero, so a text that was not cut at
  // its own width would run on into the next field.
  file.bytes[160] = file.bytes[161] = file.bytes[162] = 0xAB;
  Load(file.bytes);
  // The last byte of each field goes to the terminator, so 64 stored letters give 63.
  EXPECT_EQ(std::string(Profile().webAddress), std::string(63, 'W'));
  EXPECT_EQ(std::string(Profile().productName), std::string(63, 'P'));
  EXPECT_EQ(std::string(Profile().vendorName), std::string(23, 'V'));
  EXPECT_EQ(std::string(Profile().noticeText), std::string(79, 'N'));
  EXPECT_EQ(Profile().vendorPrefix[2], 0xAB);  // raw bytes, not text
}

TEST_F(BrandingProfileTest, WrittenProfileReadsBackByteForByte) {
  // A profile read from a file is written back as the same 267 bytes.
  Load(FullProfile().bytes);
  EXPECT_EQ(BrandingProfileBytes(Profile()), FullProfile().bytes);

  // The defaults with the Diagnostics page switched on, and texts too long for their fields.
  ApplyProfileDefaults();
  // A copy, because the Load below replaces Profile() while wanted is still needed for the failing
  // write at the end.
  BrandingProfile wanted = Profile();
  wanted.diagnosticsLevel = 2;
  std::memset(wanted.productName, 'P', sizeof wanted.productName);  // no terminator at all
  std::string reason;
  ASSERT_TRUE(WriteBrandingProfile(wanted, "written.dat", reason)) << reason;
  const std::vector<uint8_t> bytes = ReadFile("written.dat");
  ASSERT_EQ(bytes.size(), static_cast<size_t>(kProfileFileSize));
  Load(bytes);
  EXPECT_EQ(Profile().diagnosticsLevel, 2);
  EXPECT_EQ(std::string(Profile().productName), std::string(63, 'P'));
  EXPECT_STREQ(Profile().noticeText, kDefaultNoticeText);
  EXPECT_EQ(Profile().scanPeriod, 30);
  // The folder does not exist, so the write must return false and give the system's own error text
  // as the reason.
  EXPECT_FALSE(WriteBrandingProfile(wanted, "no-such-folder/OEMPrefs.dat", reason));
  EXPECT_EQ(reason, "No such file or directory");
}

}  // namespace
}  // namespace qs
