// The HomePlug AV keys against known answers: the NMK, DAK and NID (both security levels) of a
// table of passwords as the plc-utils key generator gives them, the public network's NMK among
// them.
#include "crypto/av_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/hex_text.h"

namespace qs {
namespace {

struct Known {
  std::string password;
  const char* nmk;
  const char* dak;
  const char* nid;
  const char* secureNid;
};

const Known kKnown[] = {
    {"HomePlugAV", "50D3E4933F855B7040784DF815AA8DB7", "689F074B8B0275A2710B0B5779AD1630",
     "B0F2E695666B03", "B0F2E695666B13"},
    {"HomePlugAV0123", "B59319D7E8157BA001B018669CCEE30D", "F084B4E8F6069FF1300C9BDB812367FF",
     "026BCBA5354E08", "026BCBA5354E18"},
    {"", "4B0D731472CD353312D8301338B8A80D", "E3865D6CC52C0CE0F51D94AA522B8105", "5A39A07CFA8100",
     "5A39A07CFA8110"},
    {"My Home Network 24chars!", "840C028AFDA8B2D9847ACE003FD8AAA4",
     "0B03A6D8C77B40641F0460D973D76788", "151934DB54C803", "151934DB54C813"},
    {"ABCD-EFGH-IJKL-MNOP", "958DBB761656A4C6A8A25CFB44866BFF", "D9D4B37A5F73EBB5C1FF6310C28B8BFC",
     "AAF86CB17B0C06", "AAF86CB17B0C16"},
    // Bytes beyond ASCII (UTF-8) and a password longer than one SHA-256 block.
    {"\xC3\xA9"
     "a",
     "7775162CBC84B43F8F3A441B5966E4E5", "4B743E9A4A69AAD28E07713731DC430A", "8BED51AC49930A",
     "8BED51AC49931A"},
    {std::string(70, 'x'), "2A9C9F3887F256E1D115861F24961AC2", "9A94204C4D32346FA91EF826111E0D2A",
     "485781B8E0E801", "485781B8E0E811"},
};

TEST(AvKeys, KnownAnswersForNmkDakAndNid) {
  for (const Known& k : kKnown) {
    SCOPED_TRACE('"' + k.password + '"');
    const AvKey nmk = NetworkMembershipKeyOf(k.password);
    EXPECT_EQ(HexText(nmk.data(), nmk.size()), k.nmk);
    const AvKey dak = DeviceAccessKeyOf(k.password);
    EXPECT_EQ(HexText(dak.data(), dak.size()), k.dak);
    const auto nid = NetworkIdOf(nmk);
    EXPECT_EQ(HexText(nid.data(), nid.size()), k.nid);
    const auto secure = NetworkIdOf(nmk, 1);
    EXPECT_EQ(HexText(secure.data(), secure.size()), k.secureNid);
  }
}

TEST(AvKeys, ThePasswordIsTakenWholeAndTheLevelKeepsToItsTwoBits) {
  // A zero byte inside the password counts like any other byte.
  const std::string withZero("Home\0PlugAV", 11);
  EXPECT_NE(NetworkMembershipKeyOf(withZero), NetworkMembershipKeyOf("Home"));
  const AvKey nmk = NetworkMembershipKeyOf("HomePlugAV");
  EXPECT_EQ(NetworkIdOf(nmk, 2)[6], 0x23);
  EXPECT_EQ(NetworkIdOf(nmk, 0x11)[6], NetworkIdOf(nmk, 1)[6]);
}

}  // namespace
}  // namespace qs
