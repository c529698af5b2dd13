// quillstream-sim with HomePlug AV devices at the far end of a veth pair, in its own network
// namespace, queried from the near end by the plc-utils tools, a real client nobody here wrote:
// plctool and int6k read the software version and the network information with the stations'
// rates (the AV 1.1 and AV 1.0 forms), plctool sets a remote's and the local NMK, and plcstat
// lists the stations with their firmware. Skips without the tools (Debian's plc-utils and
// plc-utils-extra, which setup.sh installs), veth pairs or namespaces.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "crypto/av_keys.h"
#include "protocol/hex_text.h"
#include "tests/support/e2e_harness.h"
#include "tests/support/veth_fixture.h"

namespace qs {
namespace {

constexpr const char* kLocal = "00:B0:52:AA:00:01";
constexpr const char* kFirmware = "MAC-7420-1.5.0.26-02-20230511-CS";
constexpr const char* kNetwork = R"({
  "latencyMs": 1,
  "adapters": [{
    "name": "sim0",
    "local": { "mac": "00:50:C2:4A:10:01", "password": "WXYZ-2345-6789-ABCD" },
    "avLocal": { "mac": "00:B0:52:AA:00:01", "kind": "av", "password": "AVLK-MNPQ-RSTU-VWXY" }
  }],
  "remotes": [
    { "mac": "00:50:C2:4A:10:02", "rate": 13.6, "password": "ABCD-EFGH-IJKL-MNOP" },
    { "mac": "00:B0:52:AA:00:02", "kind": "av", "password": "BCDF-GHJK-LMNP-QRST",
      "txRate": 480, "rxRate": 420 },
    { "mac": "00:B0:52:AA:00:03", "kind": "av", "password": "CDFG-HJKL-MNPQ-RSTV",
      "txRate": 96, "rxRate": 88, "firmware": "MAC-7500-2.10.0.32-01-20240302-CS",
      "deviceClass": 48, "chipIdent": 1920015 },
    { "mac": "00:B0:52:AA:00:04", "kind": "av", "password": "DFGH-JKLM-NPQR-STVW",
      "network": "Neighbours AV" }
  ]
})";

struct Station {
  int tx = -1;
  int rx = -1;
};

// The stations of `plctool -m` or `int6k -m`: "station->MAC = …" followed by its rate lines.
std::map<std::string, Station> StationsOf(const std::string& text) {
  std::map<std::string, Station> stations;
  std::istringstream in(text);
  std::string line, mac;
  while (std::getline(in, line)) {
    const size_t equals = line.find(" = ");
    if (equals == std::string::npos) continue;
    const std::string value = line.substr(equals + 3);
    if (line.find("station->MAC") != std::string::npos) mac = value;
    if (line.find("AvgPHYDR_TX") != std::string::npos) stations[mac].tx = std::stoi(value);
    if (line.find("AvgPHYDR_RX") != std::string::npos) stations[mac].rx = std::stoi(value);
  }
  return stations;
}

std::string Hex(const AvKey& key) {
  return HexText(key.data(), key.size());
}

class AvPlcUtilsVethTest : public test::VethFixture {
 protected:
  void SetUp() override {
    if (!test::OnPath("plctool") || !test::OnPath("int6k"))
      GTEST_SKIP() << "SKIPPED: plc-utils (plctool, int6k) is not installed";
    SetUpVeth("qa", true, "quillstream-e2e-av-");
    if (IsSkipped()) return;
    const std::string config = (work_ / "network.json").string();
    std::ofstream(config) << kNetwork;
    simulator_ = test::Spawn(
        veth_->InNamespace({sim_.string(), "--interface", veth_->far(), "--config", config, "-v"}),
        {{}, work_ / "sim.out", work_ / "sim.err"});
    ASSERT_TRUE(simulator_.started());
  }

  // Runs a plc-utils tool on the near end; plctool and int6k wait `timeoutMs` for the answers
  // (plcstat has no such option: -1).
  test::Outcome Tool(const std::string& tool, std::vector<std::string> args, int timeoutMs = 1000) {
    std::vector<std::string> all = {tool, "-i", veth_->near()};
    if (timeoutMs >= 0) all.insert(all.end(), {"-t", std::to_string(timeoutMs)});
    all.insert(all.end(), args.begin(), args.end());
    return test::RunCollecting(all);
  }

  // The simulator needs a moment to open its end: asks for the version until it answers.
  test::Outcome FirstVersion() {
    test::Outcome outcome;
    for (int attempt = 0; attempt < 40; ++attempt) {
      outcome = Tool("plctool", {"-r", "local"}, 250);
      if (outcome.out.find(kFirmware) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return outcome;
  }

  std::string SimulatorOutput() const { return test::Slurp(work_ / "sim.out"); }
};

TEST_F(AvPlcUtilsVethTest, PlctoolAndInt6kReadTheVersionAndTheStationsWithTheirRates) {
  // Version: the local device at the local-management address, a station by its address.
  const test::Outcome local = FirstVersion();
  ASSERT_NE(local.out.find(std::string(kLocal) + " QCA7420 " + kFirmware), std::string::npos)
      << local.out << local.err << SimulatorOutput();
  const test::Outcome remote = Tool("plctool", {"-r", "00:B0:52:AA:00:03"});
  EXPECT_NE(remote.out.find("00:B0:52:AA:00:03 QCA7500 MAC-7500-2.10.0.32-01-20240302-CS"),
            std::string::npos)
      << remote.out << remote.err;
  const test::Outcome old = Tool("int6k", {"-r", "local"});
  EXPECT_NE(old.out.find(kFirmware), std::string::npos) << old.out << old.err;

  // Network information, AV 1.1 form: the stations on the local NMK with 16-bit rates; the
  // neighbours' station is not listed.
  const test::Outcome info = Tool("plctool", {"-m", "local"});
  EXPECT_NE(info.out.find("network->CCO_DA = " + std::string(kLocal)), std::string::npos)
      << info.out;
  const auto nid = NetworkIdOf(NetworkMembershipKeyOf("HomePlugAV"));
  std::string nidText;
  for (uint8_t byte : nid) {
    char two[4];
    std::snprintf(two, sizeof two, "%s%02X", nidText.empty() ? "" : ":", byte);
    nidText += two;
  }
  EXPECT_NE(info.out.find("network->NID = " + nidText), std::string::npos) << info.out;
  std::map<std::string, Station> stations = StationsOf(info.out);
  ASSERT_EQ(stations.size(), 2u) << info.out;
  EXPECT_EQ(stations["00:B0:52:AA:00:02"].tx, 480);
  EXPECT_EQ(stations["00:B0:52:AA:00:02"].rx, 420);
  EXPECT_EQ(stations["00:B0:52:AA:00:03"].tx, 96);
  EXPECT_EQ(stations["00:B0:52:AA:00:03"].rx, 88);

  // AV 1.0 form: one byte per rate.
  const test::Outcome oldInfo = Tool("int6k", {"-m", "local"});
  stations = StationsOf(oldInfo.out);
  ASSERT_EQ(stations.size(), 2u) << oldInfo.out;
  EXPECT_EQ(stations["00:B0:52:AA:00:02"].tx, 255);
  EXPECT_EQ(stations["00:B0:52:AA:00:03"].rx, 88);
}

TEST_F(AvPlcUtilsVethTest, PlctoolSetsARemoteAndTheLocalNetworkMembershipKey) {
  ASSERT_NE(FirstVersion().out.find(kFirmware), std::string::npos) << SimulatorOutput();
  const std::string home = Hex(NetworkMembershipKeyOf("Quillstream Home"));
  // The station takes the key under its own DAK and leaves the local device's network.
  const test::Outcome wrong =
      Tool("plctool", {"-K", home, "-D", Hex(DeviceAccessKeyOf("NOT-THE-PASSWORD")), "-J",
                       "00:B0:52:AA:00:03", "local"});
  EXPECT_EQ(wrong.code, 0) << wrong.err;
  EXPECT_EQ(StationsOf(Tool("plctool", {"-m", "local"}).out).size(), 2u);
  const test::Outcome right =
      Tool("plctool", {"-K", home, "-D", Hex(DeviceAccessKeyOf("CDFG-HJKL-MNPQ-RSTV")), "-J",
                       "00:B0:52:AA:00:03", "local"});
  EXPECT_EQ(right.code, 0) << right.err;
  std::map<std::string, Station> stations = StationsOf(Tool("plctool", {"-m", "local"}).out);
  EXPECT_EQ(stations.size(), 1u);
  EXPECT_EQ(stations.count("00:B0:52:AA:00:02"), 1u);
  // The local device follows it onto the new network.
  EXPECT_EQ(Tool("plctool", {"-K", home, "-M", "local"}).code, 0);
  stations = StationsOf(Tool("plctool", {"-m", "local"}).out);
  EXPECT_EQ(stations.size(), 1u);
  EXPECT_EQ(stations.count("00:B0:52:AA:00:03"), 1u);
  EXPECT_NE(SimulatorOutput().find("AV set key for 00:B0:52:AA:00:03"), std::string::npos);
}

TEST_F(AvPlcUtilsVethTest, PlcstatListsTheStationsWithRatesAndFirmware) {
  if (!test::OnPath("plcstat"))
    GTEST_SKIP() << "SKIPPED: plcstat (Debian's plc-utils-extra) is not installed";
  ASSERT_NE(FirstVersion().out.find(kFirmware), std::string::npos) << SimulatorOutput();
  const std::vector<std::string> expected = {
      " LOC CCO 001 " + std::string(kLocal),
      " REM STA 002 00:B0:52:AA:00:02 00:00:00:00:00:00 480 420 QCA7420 " + std::string(kFirmware),
      " REM STA 003 00:B0:52:AA:00:03 00:00:00:00:00:00 096 088 QCA7500 "
      "MAC-7500-2.10.0.32-01-20240302-CS"};
  auto complete = [&](const std::string& listing) {
    for (const std::string& line : expected)
      if (listing.find(line) == std::string::npos) return false;
    return true;
  };
  // plcstat waits a fixed 50 ms for each answer, which a loaded machine may miss: a few tries.
  std::string text;
  for (int attempt = 0; attempt < 10 && !complete(text); ++attempt)
    text = Tool("plcstat", {"-t", "local"}, -1).out;
  for (const std::string& line : expected) EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_EQ(text.find("00:B0:52:AA:00:04"), std::string::npos) << text;
}

}  // namespace
}  // namespace qs
