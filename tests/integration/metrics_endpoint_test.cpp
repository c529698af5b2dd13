// The metrics endpoint against the simulated network in virtual time, scraped over loopback:
// the series carry the simulated remote devices' rates (in bytes per second), fails and drops
// under their adapter, MAC and database name; the local device is counted apart; a device that
// goes away keeps only a presence of 0; a renamed device leaves no series under its old name;
// handing the adapters over withdraws every device series. Clients that connect and send
// nothing do not hold a scrape up.
#include "metrics/metrics_endpoint.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/device_model.h"
#include "engine/scan_cycle.h"
#include "platform/timer.h"
#include "sim/sim_link.h"
#include "sim/sim_network.h"
#include "store/device_database.h"
#include "tests/support/cycle_sim.h"
#include "tests/support/e2e_harness.h"
#include "tests/support/fixture.h"
#include "tests/support/scrape.h"

namespace qs {
namespace {

using test::SimDeviceAt;
using test::SimMac;

std::string Device(const char* series, const char* mac, const char* name) {
  return std::string("quillstream_device_") + series + "{adapter=\"sim0\",mac=\"" + mac +
         "\",name=\"" + name + "\"}";
}

const char* const kLocalUp = "quillstream_local_device_up{adapter=\"sim0\"}";

class MetricsEndpointTest : public test::Fixture {
 protected:
  void SetUp() override {
    test::Fixture::SetUp();
    ResetDatabaseState();
    SimConfig config;
    config.adapters = {test::SimAdapterAt("sim0", "02:00:00:00:00:01")};
    config.adapters[0].local = SimDeviceAt("00:B0:52:00:00:01");
    config.remotes = {SimDeviceAt("00:B0:52:00:00:0A", SimKind::HomePlug10, 10.0),
                      SimDeviceAt("00:B0:52:00:00:0B", SimKind::HomePlug10, 20.0),
                      SimDeviceAt("00:B0:52:00:00:0C", SimKind::HomePlug10, 30.0)};
    config.remotes[1].fails = 4;
    config.remotes[1].drops = 2;
    network = UseSimulatedNetwork(config);
    Name("00:B0:52:00:00:0A", "Kitchen");
    Name("00:B0:52:00:00:0B", "Caf\xE9");        // Latin-1, as the window stores it
    Name("00:B0:52:00:00:0C", "Bell\a\x1B[2J");  // control characters from an older database
    Name("00:B0:52:00:00:99", "Attic");          // known, never on this network
    ASSERT_TRUE(StartMonitoring(
        7, 3, [this](int phase) { ends += phase == kPhaseEndOfCycle ? 1 : 0; }, 1));
    MetricsAddress address;
    std::string error;
    ASSERT_TRUE(ParseMetricsAddress("127.0.0.1:0", false, address, error));
    ASSERT_TRUE(endpoint.Start(address, error)) << error;
    ASSERT_GT(endpoint.Port(), 0);
  }

  void Name(const char* mac, const char* name) {
    const int position = AppendEntry(SimMac(mac).data());
    std::strcpy(Database().entries[position - 1].name, name);
  }
  // Runs the scan timer in virtual time until `cycles` more cycles have ended, then publishes.
  void RunCycles(int cycles) {
    const int target = ends + cycles;
    DefaultTickLoop().RunUntil([&] { return ends >= target; });
    ASSERT_EQ(ends, target);
    endpoint.Publish();
  }
  std::map<std::string, double> Scrape() {
    const std::string body = test::Scrape(endpoint.Port());
    EXPECT_FALSE(body.empty());
    return test::Series(body);
  }

  std::shared_ptr<SimNetwork> network;
  MetricsEndpoint endpoint;
  int ends = 0;
};

TEST_F(MetricsEndpointTest, GaugesFollowTheSimulatedDevices) {
  ASSERT_NO_FATAL_FAILURE(RunCycles(2));
  std::map<std::string, double> series = Scrape();
  const char* const a = "00:B0:52:00:00:0A";
  const char* const b = "00:B0:52:00:00:0B";
  const char* const c = "00:B0:52:00:00:0C";
  // The HomePlug 1.0 rate value carries the rate to within 0.03 Mbps.
  const struct {
    const char* mac;
    const char* name;
    double rate;
  } devices[] = {{a, "Kitchen", 10.0}, {b, "Caf\xC3\xA9", 20.0}, {c, R"(Bell\\x07\\x1B[2J)", 30.0}};
  for (const auto& device : devices) {
    SCOPED_TRACE(device.mac);
    EXPECT_EQ(series[Device("present", device.mac, device.name)], 1);
    EXPECT_NEAR(series[Device("rate_bytes_per_second", device.mac, device.name)],
                device.rate * 1e6 / 8, 0.03e6 / 8);
  }
  EXPECT_EQ(series[Device("fails_total", b, "Caf\xC3\xA9")], 4);
  EXPECT_EQ(series[Device("drops_total", b, "Caf\xC3\xA9")], 2);
  EXPECT_EQ(series[Device("fails_total", a, "Kitchen")], 0);
  EXPECT_EQ(series.at(Device("present", "00:B0:52:00:00:99", "Attic")), 0);
  EXPECT_EQ(series.count(Device("rate_bytes_per_second", "00:B0:52:00:00:99", "Attic")), 0u);
  // The local device is not one of the remote devices: three are present, as the list says.
  int present = 0;
  for (const auto& [name, value] : series)
    present += name.rfind("quillstream_device_present{", 0) == 0 && value == 1 ? 1 : 0;
  EXPECT_EQ(present, 3);
  EXPECT_EQ(series.at(kLocalUp), 1);
  const std::string local =
      "quillstream_local_average_rate_bytes_per_second{adapter=\"sim0\",mac=\"00:B0:52:00:00:01\","
      "name=\"\"}";
  ASSERT_EQ(series.count(local), 1u);
  EXPECT_DOUBLE_EQ(series[local], SelectedTable().localStats.current * 1e6 / 8);
  EXPECT_GT(series[local], 19e6 / 8);
  EXPECT_EQ(series.at("quillstream_scanning"), 1);

  // Unplugged: once aged out only its presence remains, at 0; the others go on.
  network->SetPlugged(SimMac(b).data(), false);
  ASSERT_NO_FATAL_FAILURE(RunCycles(4));
  series = Scrape();
  EXPECT_EQ(series.at(Device("present", b, "Caf\xC3\xA9")), 0);
  for (const char* gone : {"rate_bytes_per_second", "fails_total", "drops_total"})
    EXPECT_EQ(series.count(Device(gone, b, "Caf\xC3\xA9")), 0u) << gone;
  EXPECT_NEAR(series[Device("rate_bytes_per_second", a, "Kitchen")], 10e6 / 8, 0.03e6 / 8);

  // Renamed: the series under the old name are gone, not left stale beside the new ones.
  std::strcpy(Database().entries[FindEntryByMac(SimMac(a).data()) - 1].name, "Hall");
  ASSERT_NO_FATAL_FAILURE(RunCycles(1));
  series = Scrape();
  EXPECT_EQ(series.count(Device("present", a, "Kitchen")), 0u);
  EXPECT_EQ(series.count(Device("rate_bytes_per_second", a, "Kitchen")), 0u);
  EXPECT_EQ(series[Device("present", a, "Hall")], 1);

  // Handed over: no device series at all until the next publish.
  endpoint.Withdraw();
  series = Scrape();
  for (const auto& [name, value] : series)
    EXPECT_EQ(name.rfind("quillstream_device_", 0), std::string::npos) << name;
  EXPECT_EQ(series.count(local), 0u);
  EXPECT_EQ(series.count(kLocalUp), 0u);
  EXPECT_EQ(series.at("quillstream_scanning"), 0);
}

TEST_F(MetricsEndpointTest, TheLocalDeviceGoesToZeroInsteadOfVanishing) {
  ASSERT_NO_FATAL_FAILURE(RunCycles(1));
  EXPECT_EQ(Scrape().at(kLocalUp), 1);
  network->SetPlugged(SimMac("00:B0:52:00:00:01").data(), false);
  ASSERT_NO_FATAL_FAILURE(RunCycles(4));
  std::map<std::string, double> series = Scrape();
  EXPECT_EQ(series.at(kLocalUp), 0);
  for (const auto& [name, value] : series)
    EXPECT_EQ(name.rfind("quillstream_device_rate", 0), std::string::npos) << name;
}

// Prometheus's own linter (naming, units, counters, help texts) finds nothing to mend.
TEST_F(MetricsEndpointTest, PromtoolFindsNothingToMend) {
  if (::access("/usr/bin/promtool", X_OK) != 0) GTEST_SKIP() << "promtool is not installed";
  ASSERT_NO_FATAL_FAILURE(RunCycles(2));
  const std::string body = test::Scrape(endpoint.Port());
  ASSERT_FALSE(body.empty());
  const test::Outcome lint = test::RunCollecting({"/usr/bin/promtool", "check", "metrics"}, body);
  EXPECT_EQ(lint.code, 0) << lint.out << lint.err;
  EXPECT_EQ(lint.out + lint.err, "");
}

// Any local process can open connections and send nothing; a scrape beside four of them is
// answered at once, not after they time out (Prometheus gives up on a scrape after 10 s). The
// guard is generous: answered means within seconds, not within the web server's old 30 s.
TEST_F(MetricsEndpointTest, ClientsThatSendNothingDoNotHoldAScrapeUp) {
  ASSERT_NO_FATAL_FAILURE(RunCycles(1));
  std::vector<std::unique_ptr<test::SilentClient>> silent;
  for (int i = 0; i < 4; ++i) {
    silent.push_back(std::make_unique<test::SilentClient>(endpoint.Port()));
    ASSERT_TRUE(silent.back()->Connected());
  }
  const std::string body = test::Scrape(endpoint.Port(), 8);
  ASSERT_FALSE(body.empty()) << "no answer within 8 s beside four silent clients";
  EXPECT_EQ(test::Series(body).at("quillstream_scanning"), 1);
}

TEST_F(MetricsEndpointTest, APortInUseIsRefusedWithTheReason) {
  MetricsAddress address;
  std::string error;
  ASSERT_TRUE(
      ParseMetricsAddress("127.0.0.1:" + std::to_string(endpoint.Port()), false, address, error));
  MetricsEndpoint second;
  EXPECT_FALSE(second.Start(address, error));
  EXPECT_EQ(error, "cannot serve the metrics at " + MetricsAddressText(address) +
                       ": Address already in use");
  EXPECT_EQ(second.Port(), 0);
}

}  // namespace
}  // namespace qs
