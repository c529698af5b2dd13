// quillstream-cli on a real interface: quillstream-sim answers at the far end of a veth pair,
// inside its own network namespace, and `quillstream-cli --interface <near end> scan` finds the
// simulated devices through libpcap. Skips where veth pairs or namespaces cannot be created.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/support/e2e_harness.h"
#include "tests/support/veth_fixture.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
using test::Slurp;

class CliVethTest : public test::VethFixture {
 protected:
  void SetUp() override { SetUpVeth("qc", true, "quillstream-cli-e2e-"); }
};

TEST_F(CliVethTest, ScanThroughLibpcapFindsTheSimulatedDevices) {
  const std::string near = veth_->near();
  simulator_ = test::Spawn(veth_->InNamespace({sim_.string(), "--interface", veth_->far()}),
                           {{}, work_ / "sim.out", work_ / "sim.err"});
  ASSERT_TRUE(simulator_.started());

  // The simulator needs a moment to open its end; until then no local device answers (exit 3).
  const fs::path out = work_ / "cli.out", err = work_ / "cli.err";
  int code = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    code = test::Run({cli_.string(), "--interface", near, "--data-dir", (work_ / "data").string(),
                      "--scan-period", "7", "--json", "scan"},
                     {{}, out, err}, RuntimeEnvironment());
  } while (code == 3 && std::chrono::steady_clock::now() < deadline);
  ASSERT_EQ(code, 0) << Slurp(err) << "\nsimulator: " << Slurp(work_ / "sim.err");

  const auto page = nlohmann::json::parse(Slurp(out));
  ASSERT_EQ(page["localDevices"].size(), 1u);
  EXPECT_EQ(page["localDevices"][0]["adapter"], near);
  EXPECT_EQ(page["localDevices"][0]["mac"], "00:50:C2:4A:10:01");
  EXPECT_EQ(page["localDevices"][0]["kind"], "USB");
  EXPECT_EQ(page["localDevices"][0]["selected"], true);
  EXPECT_EQ(page["connected"], true);
  EXPECT_EQ(page["deviceCount"], 5);
  std::set<std::string> macs, names;
  for (const auto& device : page["devices"]) {
    macs.insert(device["mac"].get<std::string>());
    names.insert(device["name"].get<std::string>());
    EXPECT_GT(device["rateMbps"].get<double>(), 0.0) << device.dump();
  }
  EXPECT_EQ(macs,
            (std::set<std::string>{"00:50:C2:4A:10:02", "00:50:C2:4A:10:03", "00:50:C2:4A:10:04",
                                   "00:50:C2:4A:10:05", "00:50:C2:4A:10:06"}));
  EXPECT_EQ(names,
            (std::set<std::string>{"Device 1", "Device 2", "Device 3", "Device 4", "Device 5"}));
}

TEST_F(CliVethTest, DoctorNamesTheInterfacesLeftOutAndWhy) {
  const test::Environment environment = RuntimeEnvironment();
  const std::string data = (work_ / "data").string();
  // By default a veth end is left out: no device stands behind it.
  const test::Outcome plain =
      test::RunCollecting({cli_.string(), "--data-dir", data, "doctor"}, "", environment);
  EXPECT_NE(plain.out.find("  " + veth_->near() + ": left out: virtual: no device behind it\n"),
            std::string::npos)
      << plain.out << plain.err;
  EXPECT_NE(plain.out.find("  lo: left out: loopback\n"), std::string::npos) << plain.out;
  // Named, it is used, and named interfaces replace the default choice.
  const test::Outcome named = test::RunCollecting(
      {cli_.string(), "--interface", veth_->near(), "--data-dir", data, "doctor"}, "", environment);
  EXPECT_NE(named.out.find("  " + veth_->near() + ": used (named with --interface)\n"),
            std::string::npos)
      << named.out << named.err;
  EXPECT_NE(named.out.find("  lo: left out: not named with --interface\n"), std::string::npos)
      << named.out;
}

// The key sequences go through quillstream-link too: some of their frames go out in the local
// device's name, which the helper lets out only once it heard that device on the interface.
TEST_F(CliVethTest, KeySequencesGoThroughTheHelper) {
  const std::string near = veth_->near();
  simulator_ = test::Spawn(veth_->InNamespace({sim_.string(), "--interface", veth_->far()}),
                           {{}, work_ / "sim.out", work_ / "sim.err"});
  ASSERT_TRUE(simulator_.started());
  const std::string data = (work_ / "data").string();
  auto cli = [&](std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {cli_.string(), "--interface", near, "--data-dir", data});
    return test::RunCollecting(args, input, RuntimeEnvironment());
  };
  test::Outcome scan;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    scan = cli({"--scan-period", "7", "scan"});
  } while (scan.code == 3 && std::chrono::steady_clock::now() < deadline);
  ASSERT_EQ(scan.code, 0) << scan.err << "\nsimulator: " << Slurp(work_ / "sim.err");

  const test::Outcome verify = cli({"verify", "00:50:C2:4A:10:02"}, "ABCD-EFGH-IJKL-MNOP\n");
  ASSERT_EQ(verify.code, 0) << verify.err;
  EXPECT_EQ(verify.out, "00:50:C2:4A:10:02  verified  *******************\n");
  const test::Outcome wrong = cli({"verify", "00:50:C2:4A:10:03"}, "WRNG-WRNG-WRNG-WRNG\n");
  EXPECT_EQ(wrong.code, 1) << wrong.out << wrong.err;

  const test::Outcome set = cli({"set-network", "--all"}, "Our own net\n");
  EXPECT_NE(set.out.find("00:50:C2:4A:10:02  joined the network"), std::string::npos)
      << set.out << set.err;
  const test::Outcome after = cli({"--scan-period", "7", "scan"});
  EXPECT_NE(after.out.find("Network Type: Private"), std::string::npos) << after.out << after.err;
  EXPECT_NE(after.out.find("00:50:C2:4A:10:02"), std::string::npos) << after.out;
}

}  // namespace
}  // namespace qs
