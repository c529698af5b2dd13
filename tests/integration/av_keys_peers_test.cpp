// Our HomePlug AV key derivation against programs nobody here wrote: plc-utils' key generator
// (hpavkey) for a table of passwords, and the default keys plctool prints, which are those of the
// public network password "HomePlugAV". Each check skips when its program is not installed
// (hpavkey is in Debian's plc-utils-extra, plctool in plc-utils; setup.sh installs both).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "crypto/av_keys.h"
#include "protocol/hex_text.h"
#include "tests/support/e2e_harness.h"

namespace qs {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

template <class Bytes>
std::string Hex(const Bytes& bytes) {
  return HexText(bytes.data(), bytes.size());
}

TEST(AvKeysPeers, HpavkeyGivesTheSameNmkDakAndNid) {
  if (!test::OnPath("hpavkey"))
    GTEST_SKIP() << "SKIPPED: hpavkey (Debian's plc-utils-extra) is not installed";
  const std::vector<std::string> passwords = {
      "HomePlugAV",
      "HomePlugAV0123",
      "Quillstream Home",
      "ABCD-EFGH-IJKL-MNOP",
      "a",
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!#$%&"};
  struct Kind {
    std::vector<std::string> options;
    std::string (*ours)(const std::string&);
  };
  const std::vector<Kind> kinds = {
      {{"-M"}, [](const std::string& p) { return Hex(NetworkMembershipKeyOf(p)); }},
      {{"-D"}, [](const std::string& p) { return Hex(DeviceAccessKeyOf(p)); }},
      {{"-N"}, [](const std::string& p) { return Hex(NetworkIdOf(NetworkMembershipKeyOf(p))); }},
      {{"-N", "-L", "1"},
       [](const std::string& p) { return Hex(NetworkIdOf(NetworkMembershipKeyOf(p), 1)); }},
  };
  for (const Kind& kind : kinds) {
    std::vector<std::string> args = {"hpavkey"};
    args.insert(args.end(), kind.options.begin(), kind.options.end());
    args.insert(args.end(), passwords.begin(), passwords.end());
    const test::Outcome run = test::RunCollecting(args);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), passwords.size()) << run.out;
    for (size_t i = 0; i < passwords.size(); ++i)
      EXPECT_EQ(lines[i], kind.ours(passwords[i])) << kind.options[0] << " " << passwords[i];
  }
}

TEST(AvKeysPeers, PlctoolDefaultsAreThePublicNetworkKeys) {
  if (!test::OnPath("plctool")) GTEST_SKIP() << "SKIPPED: plctool (plc-utils) is not installed";
  const test::Outcome help = test::RunCollecting({"plctool", "-?"});
  // " -D x<TAB>Device Access Key (DAK) is (x) [HEX]" and the same for -K and the NMK.
  auto defaultOf = [&](const std::string& option) {
    for (const std::string& line : Lines(help.out + help.err)) {
      if (line.rfind(" " + option + " ", 0) != 0) continue;
      const size_t open = line.rfind('['), close = line.rfind(']');
      if (open != std::string::npos && close > open) return line.substr(open + 1, close - open - 1);
    }
    return std::string();
  };
  EXPECT_EQ(defaultOf("-K"), Hex(NetworkMembershipKeyOf("HomePlugAV"))) << help.out;
  EXPECT_EQ(defaultOf("-D"), Hex(DeviceAccessKeyOf("HomePlugAV"))) << help.out;
}

}  // namespace
}  // namespace qs
