/*
 * Checks which network names CheckNetworkName accepts and what it prints when it refuses one. Each
 * call runs between CaptureStdout and GetCapturedStdout, so the return value and the exact output
 * are checked together. An accepted name prints nothing.
 */
#include "membership/network_name.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace qs {
namespace {

struct NameCase {
  const char* text;
  int accepted;
  const char* line;  // what is written to standard output
};

// The lengths 3, 4, 24 and 25 and the codes 31, 32, 127 and 128 lie on either side of the limits.
TEST(CheckNetworkNameTest, AcceptsOnlyFourToTwentyFourPrintableCharacters) {
  const std::string lengthLine = "Password length illegal, use 4-24 chars\n";
  const std::string characterLine =
      "Illegal character in password, CTRL and ALT characters not allowed.\n";
  const NameCase cases[] = {
      {"abc", 0, lengthLine.c_str()},
      {"", 0, lengthLine.c_str()},
      {"abcd", 1, ""},
      {"HomePlug", 1, ""},
      {"abcdefghijklmnopqrstuvwx", 1, ""},                   // 24
      {"abcdefghijklmnopqrstuvwxy", 0, lengthLine.c_str()},  // 25
      {"caf\xE9 net", 0, characterLine.c_str()},             // code 233
      {"net\x80work", 0, characterLine.c_str()},             // code 128
      {"tab\x1Fname", 0, characterLine.c_str()},             // code 31
      {" ~\x7F!", 1, ""},                                    // codes 32, 126, 127 are allowed
      {"ab\x01", 0, lengthLine.c_str()},                     // the length rule comes first
  };
  for (const NameCase& c : cases) {
    testing::internal::CaptureStdout();
    int accepted = CheckNetworkName(c.text);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.text;
    EXPECT_EQ(accepted, c.accepted) << c.text;
  }
}

// A null pointer has a message of its own, unlike the empty string, which gets the length line.
TEST(CheckNetworkNameTest, NoTextAtAll) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(CheckNetworkName(nullptr), 0);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No password was entered...exiting\n");
}

}  // namespace
}  // namespace qs
