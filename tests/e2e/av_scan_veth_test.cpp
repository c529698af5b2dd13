// HomePlug AV devices through the real raw-frame path: quillstream-sim answers the example network
// (HomePlug 1.0 and AV devices behind one interface) at the far end of a veth pair, and
// `quillstream-cli --interface <near end> --json scan` lists both families, the AV stations with
// their TX and RX rates and firmware: the adapters' receive filter and quillstream-link pass the
// AV ethertype. Skips where veth pairs or namespaces cannot be created.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/e2e_harness.h"
#include "tests/support/veth_fixture.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
using test::Slurp;

class AvScanVethTest : public test::VethFixture {
 protected:
  void SetUp() override { SetUpVeth("qa", true, "quillstream-av-e2e-"); }
};

TEST_F(AvScanVethTest, ScanThroughLibpcapListsBothFamilies) {
  const std::string example = std::string(QS_TEST_SOURCE_DIR) + "/sim/example_network.json";
  simulator_ = test::Spawn(
      veth_->InNamespace({sim_.string(), "--interface", veth_->far(), "--config", example}),
      {{}, work_ / "sim.out", work_ / "sim.err"});
  ASSERT_TRUE(simulator_.started());

  const fs::path out = work_ / "cli.out", err = work_ / "cli.err";
  int code = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    code = test::Run({cli_.string(), "--interface", veth_->near(), "--data-dir",
                      (work_ / "data").string(), "--scan-period", "7", "--json", "scan"},
                     {{}, out, err}, RuntimeEnvironment());
  } while (code == 3 && std::chrono::steady_clock::now() < deadline);
  ASSERT_EQ(code, 0) << Slurp(err) << "\nsimulator: " << Slurp(work_ / "sim.err");

  const auto page = nlohmann::json::parse(Slurp(out));
  ASSERT_EQ(page["localDevices"].size(), 2u) << page.dump();
  EXPECT_EQ(page["localDevices"][1]["family"], "AV");
  EXPECT_EQ(page["localDevices"][1]["mac"], "00:B0:52:AA:00:01");
  EXPECT_EQ(page["localDevices"][1]["adapter"], veth_->near());

  struct Expected {
    double tx, rx;
    std::string firmware;
  };
  // The stations of the AV local device's network; the neighbours' and the unplugged one are not.
  std::map<std::string, Expected> expected = {
      {"00:B0:52:AA:00:02", {480, 420, "MAC-7420-1.5.0.26-02-20230511-CS"}},
      {"00:B0:52:AA:00:03", {310, 295, "MAC-7420-1.5.0.26-02-20230511-CS"}},
      {"00:B0:52:AA:00:04", {120, 150, "MAC-7500-2.10.0.32-01-20240302-CS"}}};
  int oneZero = 0;
  for (const auto& device : page["devices"]) {
    if (device["family"] == "1.0") {
      ++oneZero;
      continue;
    }
    const std::string mac = device["mac"];
    ASSERT_EQ(expected.count(mac), 1u) << mac;
    EXPECT_EQ(device["txRateMbps"], expected[mac].tx) << mac;
    EXPECT_EQ(device["rxRateMbps"], expected[mac].rx) << mac;
    EXPECT_EQ(device["firmware"], expected[mac].firmware) << mac;
    expected.erase(mac);
  }
  EXPECT_TRUE(expected.empty()) << expected.size() << " AV stations not listed";
  EXPECT_GT(oneZero, 0);
}

}  // namespace
}  // namespace qs
