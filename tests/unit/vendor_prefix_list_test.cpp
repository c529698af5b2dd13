/*
 * Checks the table that turns the first three bytes of a MAC into a vendor name. A test writes
 * OUIList.txt, loads it with LoadVendorPrefixList and then asks for names; the table is filled
 * only by that call, so the list must be written first. A lookup tries the vendor in the branding
 * profile, then the table, then falls back to a fixed maker name. The number of entries is limited
 * by the file's size, which is why several lists carry padding.
 */
#include "store/vendor_prefix_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "store/branding_profile.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

class VendorPrefixListTest : public test::Fixture {
 protected:
  // Lookups read the global profile, so a branded vendor left by another test would change the
  // answers here.
  void SetUp() override {
    test::Fixture::SetUp();
    Profile() = BrandingProfile{};
  }

  void WriteList(const std::string& text) {
    WriteFile("OUIList.txt", std::vector<uint8_t>(text.begin(), text.end()));
  }
  // The MAC is a temporary that lives until the call returns, so the pointer to its bytes stays
  // valid for the lookup.
  static std::string NameOf(const std::string& mac) { return VendorNameOf(test::Mac(mac).data()); }
};

// Lines padded to 20 bytes, as the shipped list is, so the capacity covers every line.
constexpr const char* kList =
    "00000C\tBig_Vendor    \n"
    "00B052\tMidCo         \n"
    "0A1B2c  lowhex        \n"
    "ABCDEF\tAcme          \n"
    "FFFFFE\tLast_One      \n";

TEST_F(VendorPrefixListTest, FirstMiddleAndLastLinesAreFound) {
  WriteList(kList);
  LoadVendorPrefixList();
  EXPECT_EQ(VendorPrefixCount(), 5);
  // An underscore in the list stands for a space, and the padding after a name is not part of it.
  EXPECT_EQ(NameOf("00:00:0C:01:02:03"), "Big Vendor");
  EXPECT_EQ(NameOf("00:B0:52:00:00:01"), "MidCo");
  EXPECT_EQ(NameOf("0A:1B:2C:00:00:01"), "lowhex");
  EXPECT_EQ(NameOf("AB:CD:EF:00:00:01"), "Acme");
  EXPECT_EQ(NameOf("FF:FF:FE:00:00:01"), "Last One");
  // One prefix falls between two listed ones and the next lies past the last, so a miss is tried
  // both inside the table and beyond its end.
  EXPECT_EQ(NameOf("00:00:0D:00:00:01"), "Morvaine");
  EXPECT_EQ(NameOf("FF:FF:FF:00:00:01"), "Morvaine");
}

TEST_F(VendorPrefixListTest, EmptyTableAndNoBrandedVendorGiveTheMakerName) {
  LoadVendorPrefixList();  // no file
  EXPECT_EQ(VendorPrefixCount(), 0);
  EXPECT_EQ(NameOf("00:B0:52:00:00:01"), "Morvaine");
}

TEST_F(VendorPrefixListTest, CapacityIsFileSizeOverTwenty) {
  std::string text;
  for (int i = 0; i < 20; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "0000%02X\tVn\n", i);  // 10 bytes
    text += line;
  }
  ASSERT_EQ(text.size(), 200u);
  WriteList(text);
  LoadVendorPrefixList();
  // 200 bytes over 20 allow 10 entries, though the file has 20 lines. Prefixes 000000 to 000009
  // are loaded and 00000A is the first one left out.
  EXPECT_EQ(VendorPrefixCount(), 10);
  EXPECT_EQ(NameOf("00:00:09:00:00:00"), "Vn");
  EXPECT_EQ(NameOf("00:00:0A:00:00:00"), "Morvaine");
}

TEST_F(VendorPrefixListTest, NamesAreCutToElevenCharacters) {
  WriteList("000001\tTwelve_Chars\n000002\tA_Very_Long_Vendor_Name\n" + std::string(40, '\n'));
  LoadVendorPrefixList();
  // The twelfth character is dropped. It must not be taken for a second word either, since that
  // would end the reading and the next line would not be found.
  EXPECT_EQ(NameOf("00:00:01:00:00:00"), "Twelve Char");
  EXPECT_EQ(NameOf("00:00:02:00:00:00"), "A Very Long");
}

TEST_F(VendorPrefixListTest, ReadingEndsAtTheFirstMalformedLine) {
  const char* cases[][2] = {
      {"000001\tOne\n00002\tShort\n000003\tThree\n", "short prefix"},
      {"000001\tOne\n0000G2\tBadHex\n000003\tThree\n", "bad hex digit"},
      {"000001\tOne\n000002\n000003\tThree\n", "no name"},
      {"000001\tOne\n000002\tTwo Words\n000003\tThree\n", "two words"},
      {"000001\tOne\n000002Glued\n000003\tThree\n", "no white space"},
  };
  for (const auto& [text, what] : cases) {
    // The table outlasts a case, so entries of the previous list are cleared first.
    ClearVendorPrefixList();
    // The padding keeps the capacity out of the result. The "no name" text is 31 bytes, which
    // alone would allow only 1 entry, so a count of 1 would prove nothing; with 100 more it allows
    // 6.
    WriteList(std::string(text) + std::string(100, ' '));
    LoadVendorPrefixList();
    EXPECT_EQ(VendorPrefixCount(), 1) << what;
    EXPECT_EQ(NameOf("00:00:01:00:00:00"), "One") << what;
    // The third line is well formed, so missing it shows that reading stopped and did not just
    // skip the bad line.
    EXPECT_EQ(NameOf("00:00:03:00:00:00"), "Morvaine") << what;
  }
}

TEST_F(VendorPrefixListTest, BlankLinesAndCarriageReturnsAreWhiteSpace) {
  // The text proper is 28 bytes, room for one entry; the 60 spaces raise that to 4, and as white
  // space they add no entry.
  WriteList("\n000001\tOne\r\n\n  000002 Two\r\n" + std::string(60, ' '));
  LoadVendorPrefixList();
  EXPECT_EQ(VendorPrefixCount(), 2);
  EXPECT_EQ(NameOf("00:00:02:00:00:00"), "Two");
}

TEST_F(VendorPrefixListTest, BrandedVendorWinsEvenOverAListedPrefix) {
  WriteList(kList);
  LoadVendorPrefixList();
  Profile().vendorPrefix[0] = 0x00;
  Profile().vendorPrefix[1] = 0xB0;
  Profile().vendorPrefix[2] = 0x52;
  std::snprintf(Profile().vendorName, sizeof Profile().vendorName, "Branded");
  EXPECT_EQ(NameOf("00:B0:52:00:00:01"), "Branded");
  // Branding overrides its own prefix only; other prefixes still come from the list.
  EXPECT_EQ(NameOf("AB:CD:EF:00:00:01"), "Acme");
}

TEST_F(VendorPrefixListTest, ZeroBrandedPrefixMatchesMacsStartingWithZeros) {
  WriteList("000000\tZeroCo\n" + std::string(20, ' '));
  LoadVendorPrefixList();
  EXPECT_EQ(NameOf("00:00:00:12:34:56"), "");  // the profile's empty vendor name
  EXPECT_EQ(NameOf("00:00:01:12:34:56"), "Morvaine");
}

TEST_F(VendorPrefixListTest, ShippedListIsSortedPaddedAndFullyRead) {
  const char* source = std::getenv("QS_SOURCE_DIR");
  // The environment variable, when set, takes precedence over the source folder compiled into the
  // test.
  const std::filesystem::path root = source != nullptr ? source : QS_TEST_SOURCE_DIR;
  const std::filesystem::path shipped = root / "resources" / "OUIList.txt";
  ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;
  std::filesystem::copy_file(shipped, scratch / "OUIList.txt");
  std::ifstream in(shipped);
  std::string line, first, last, previous;
  int lines = 0;
  while (std::getline(in, line)) {
    // 19 characters and the newline make the 20 bytes the capacity counts on; shorter lines would
    // leave the end of the list unread.
    ASSERT_EQ(line.size(), 19u) << line;
    // The comparison is strict, so a repeated prefix fails as well as one out of order. The empty
    // starting value sorts before any prefix.
    ASSERT_LT(previous, line.substr(0, 6)) << "not sorted at " << line;
    previous = line.substr(0, 6);
    if (lines++ == 0) first = line;
    last = line;
  }
  LoadVendorPrefixList();
  EXPECT_EQ(VendorPrefixCount(), lines);
  auto macOf = [](const std::string& l) {
    return l.substr(0, 2) + ":" + l.substr(2, 2) + ":" + l.substr(4, 2) + ":00:00:01";
  };
  auto nameOf = [](const std::string& l) {
    // The name starts after six hex digits and one separator. Padding is cut and underscores
    // become spaces, as the lookup is expected to do.
    std::string name = l.substr(7);
    name.erase(name.find_last_not_of(' ') + 1);
    for (char& c : name)
      if (c == '_') c = ' ';
    return name;
  };
  Profile().vendorPrefix[0] = 0xFF;  // keep the zero branded prefix out of the way
  EXPECT_EQ(NameOf(macOf(first)), nameOf(first));
  EXPECT_EQ(NameOf(macOf(last)), nameOf(last));
}

}  // namespace
}  // namespace qs
