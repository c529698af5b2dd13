// quillstream-cli on a mixed simulated network (a HomePlug 1.0 and an AV local device behind one
// adapter), in real time: verify and add take AV device passwords, set-network --all moves the
// verified AV devices and lists them with the others, and the report lists the AV devices. (Wrong
// passwords, which cost the AV join wait for every spelling, are tried in virtual time in
// av_membership_test.cpp.)
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/cli_fixture.h"

namespace qs {
namespace {

constexpr const char* kMixed = R"({"adapters": [{"name": "sim0", "mac": "02:51:4D:00:00:01",
  "local": {"mac": "00:50:C2:4A:10:01", "password": "WXYZ-2345-6789-ABCD"},
  "avLocal": {"mac": "00:B0:52:AA:00:01", "kind": "av", "password": "AVLK-MNPQ-RSTU-VWXY",
              "firmware": "MAC-7420-1.5.0.26-02-20230511-CS"}}],
  "remotes": [{"mac": "00:50:C2:4A:10:02", "password": "ABCD-EFGH-IJKL-MNOP", "rate": 13.6},
    {"mac": "00:B0:52:AA:00:02", "kind": "av", "password": "BCDF-GHJK-LMNP-QRST",
     "txRate": 480, "rxRate": 420},
    {"mac": "00:B0:52:AA:00:05", "kind": "av", "password": "FGHJ-KLMN-PQRS-TVWX",
     "network": "Neighbours AV"}]})";
constexpr const char* kLounge = "00:B0:52:AA:00:02";

class AvMembershipCliTest : public test::CliFixture {
 protected:
  AvMembershipCliTest() : CliFixture("quillstream-av-cli-test-") {}

  nlohmann::json Json(const test::Outcome& run) {
    nlohmann::json object = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_TRUE(object.is_object()) << run.out << run.err;
    return object;
  }
};

TEST_F(AvMembershipCliTest, VerifyChecksAnAvDevicesPassword) {
  const test::Outcome right = Sim({"--json", "verify", kLounge}, "BCDF-GHJK-LMNP-QRST\n", kMixed);
  EXPECT_EQ(right.code, 0) << right.err;
  nlohmann::json object = Json(right);
  object.erase("schema");
  EXPECT_EQ(object, nlohmann::json::parse(R"({"mac": "00:B0:52:AA:00:02", "outcome": "verified",
      "verified": true, "passwordState": "entered", "passwordText": "*******************"})"));

  // The verified AV device moves with Set All Devices; the 1.0 device without a password does
  // not, so not every device joined.
  const test::Outcome all = Sim({"--json", "set-network", "--all"}, "Castle Network\n", kMixed);
  EXPECT_EQ(all.code, 1) << all.err;
  bool lounge = false;
  const nlohmann::json outcome = Json(all);
  for (const nlohmann::json& device : outcome["devices"]) {
    if (device["mac"] != kLounge) continue;
    lounge = true;
    EXPECT_EQ(device["outcome"], "joined");
  }
  EXPECT_TRUE(lounge) << all.out;
  EXPECT_NE(all.err.find("Setting device"), std::string::npos);
}

TEST_F(AvMembershipCliTest, AddFindsAnAvDeviceByItsPassword) {
  const test::Outcome added = Sim({"--json", "add", "Garden"}, "FGHJ-KLMN-PQRS-TVWX\n", kMixed);
  EXPECT_EQ(added.code, 0) << added.err;
  nlohmann::json object = Json(added);
  object.erase("schema");
  EXPECT_EQ(object, nlohmann::json::parse(R"({"name": "Garden", "outcome": "added",
      "added": true, "mac": "00:B0:52:AA:00:05"})"));
}

TEST_F(AvMembershipCliTest, TheReportListsTheAvDevices) {
  const test::Outcome report = Sim({"report"}, "", kMixed);
  ASSERT_EQ(report.code, 0) << report.err;
  EXPECT_NE(report.out.find("   HomePlug AV Device MAC = 00:B0:52:AA:00:01\n"
                            "   Firmware: MAC-7420-1.5.0.26-02-20230511-CS"),
            std::string::npos)
      << report.out;
  const size_t row = report.out.find(std::string(kLounge) + "\t- not entered -\t480/420");
  ASSERT_NE(row, std::string::npos) << report.out;
  EXPECT_NE(report.out.find("\tAV MAC-", row), std::string::npos);
}

}  // namespace
}  // namespace qs
