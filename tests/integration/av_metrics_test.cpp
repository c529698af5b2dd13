// The metrics endpoint on a mains with HomePlug 1.0 and AV devices, in virtual time: the AV local
// device, each station's presence and its TX and RX rates (labelled by direction) under the AV
// entry's name, beside 1.0 series that hold the 1.0 devices only; a station that goes keeps only
// its presence, at 0; Prometheus's linter finds nothing to mend.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "engine/av_poll.h"
#include "engine/scan_cycle.h"
#include "metrics/metrics_endpoint.h"
#include "platform/timer.h"
#include "sim/sim_link.h"
#include "store/av_device_entries.h"
#include "tests/support/cycle_sim.h"
#include "tests/support/e2e_harness.h"
#include "tests/support/fixture.h"
#include "tests/support/scrape.h"

namespace qs {
namespace {

using test::SimMac;

// Only kStation gets a stored entry, named "Attic", so kOther shows how a station without an entry
// is labelled: with an empty name.
const char* const kStation = "00:B0:52:AA:00:02";
const char* const kOther = "00:B0:52:AA:00:03";

// Series are looked up by their exact text, so the labels here must have the same order and
// quoting as the endpoint writes: adapter, mac, name.
std::string Labels(const char* mac, const char* name) {
  return std::string("{adapter=\"sim0\",mac=\"") + mac + "\",name=\"" + name + "\"}";
}
// The direction label stands between adapter and mac, so this text cannot be put together from
// Labels.
std::string Rate(const char* direction, const char* mac, const char* name) {
  return std::string("quillstream_av_device_rate_bytes_per_second{adapter=\"sim0\",direction=\"") +
         direction + "\",mac=\"" + mac + "\",name=\"" + name + "\"}";
}

// Rates are in Mbit/s, as the simulated device reports them; the metrics give bytes per second.
SimAvDeviceConfig AvDevice(const char* mac, uint16_t tx, uint16_t rx) {
  SimAvDeviceConfig device;
  device.mac = SimMac(mac);
  device.txRateMbps = tx;
  device.rxRateMbps = rx;
  return device;
}

// SetUp builds the mains, starts monitoring and then the endpoint. A test runs whole cycles with
// RunCycles, which also publishes their findings, and reads them back over HTTP with Scrape, so a
// change to the network shows only after another RunCycles.
class AvMetricsTest : public test::Fixture {
 protected:
  void SetUp() override {
    test::Fixture::SetUp();
    SimConfig config;
    config.adapters = {test::SimAdapterAt("sim0", "02:00:00:00:00:01")};
    config.adapters[0].local = test::SimDeviceAt("00:50:C2:00:00:01");
    config.adapters[0].avLocal = AvDevice("00:B0:52:AA:00:01", 0, 0);
    config.remotes = {test::SimDeviceAt("00:50:C2:00:00:0A", SimKind::HomePlug10, 10.0)};
    config.avRemotes = {AvDevice(kStation, 480, 420), AvDevice(kOther, 310, 295)};
    network = UseSimulatedNetwork(config);
    AvEntries().push_back({"Attic", SimMac(kStation), "", false, "", 0});
    SetAvPolling(true);
    // The callback runs for several phases, but only the end of a cycle adds to `ends`, which
    // RunCycles waits on.
    ASSERT_TRUE(StartMonitoring(
        7, 3, [this](int phase) { ends += phase == kPhaseEndOfCycle ? 1 : 0; }, 1));
    MetricsAddress address;
    std::string error;
    // Port 0 lets the system choose a free port, so tests running side by side do not collide;
    // Scrape asks the endpoint which one it got.
    ASSERT_TRUE(ParseMetricsAddress("127.0.0.1:0", false, address, error));
    ASSERT_TRUE(endpoint.Start(address, error)) << error;
  }
  void RunCycles(int cycles) {
    // The target counts from the cycles already ended, so RunCycles can be called again within a
    // test.
    const int target = ends + cycles;
    DefaultTickLoop().RunUntil([&] { return ends >= target; });
    // Catches both a loop that gave up early and one that ran past the wanted cycle.
    ASSERT_EQ(ends, target);
    endpoint.Publish();
  }
  std::map<std::string, double> Scrape() { return test::Series(test::Scrape(endpoint.Port())); }

  std::shared_ptr<SimNetwork> network;
  MetricsEndpoint endpoint;
  int ends = 0;
};

TEST_F(AvMetricsTest, StationsHaveTheirPresenceAndBothRates) {
  ASSERT_NO_FATAL_FAILURE(RunCycles(2));
  std::map<std::string, double> series = Scrape();
  EXPECT_EQ(series.at("quillstream_av_local_device_up{adapter=\"sim0\"}"), 1);
  EXPECT_EQ(series.at("quillstream_av_device_present" + Labels(kStation, "Attic")), 1);
  EXPECT_EQ(series.at("quillstream_av_device_present" + Labels(kOther, "")), 1);
  // 480 Mbit/s is 480,000,000 bits, or 60,000,000 bytes, per second; the 420 received likewise
  // become 52,500,000.
  EXPECT_DOUBLE_EQ(series.at(Rate("tx", kStation, "Attic")), 480e6 / 8);
  EXPECT_DOUBLE_EQ(series.at(Rate("rx", kStation, "Attic")), 420e6 / 8);
  EXPECT_DOUBLE_EQ(series.at(Rate("rx", kOther, "")), 295e6 / 8);
  // The 1.0 series hold the 1.0 devices only, labelled as always.
  int present = 0;
  // The brace ends the metric name, so only this metric matches and not a longer name with the
  // same beginning.
  for (const auto& [name, value] : series)
    present += name.rfind("quillstream_device_present{", 0) == 0 ? 1 : 0;
  EXPECT_EQ(present, 1);
  EXPECT_EQ(series.count("quillstream_device_present" +
                         std::string("{adapter=\"sim0\",mac=\"00:50:C2:00:00:0A\",name=\"\"}")),
            1u);

  // Unplugged: once aged out only its presence remains, at 0.
  network->Av().Find(SimMac(kOther).data())->config.plugged = false;
  // Three cycles without an answer are enough for the station to age out under the limit of 3
  // misses given to StartMonitoring.
  ASSERT_NO_FATAL_FAILURE(RunCycles(3));
  series = Scrape();
  EXPECT_EQ(series.at("quillstream_av_device_present" + Labels(kOther, "")), 0);
  // count is used because at() would throw for a series that is rightly absent.
  EXPECT_EQ(series.count(Rate("tx", kOther, "")), 0u);
  EXPECT_EQ(series.count(Rate("rx", kOther, "")), 0u);
  EXPECT_EQ(series.at("quillstream_av_device_present" + Labels(kStation, "Attic")), 1);
}

TEST_F(AvMetricsTest, PromtoolFindsNothingToMend) {
  if (::access("/usr/bin/promtool", X_OK) != 0) GTEST_SKIP() << "promtool is not installed";
  ASSERT_NO_FATAL_FAILURE(RunCycles(2));
  const std::string body = test::Scrape(endpoint.Port());
  // Without this check a page lacking the AV series could pass the linter and prove nothing about
  // them.
  ASSERT_NE(body.find("quillstream_av_device_rate_bytes_per_second"), std::string::npos);
  // promtool reads the metrics from its standard input, which is given the scraped page.
  const test::Outcome lint = test::RunCollecting({"/usr/bin/promtool", "check", "metrics"}, body);
  EXPECT_EQ(lint.code, 0) << lint.out << lint.err;
  // The output must be empty as well as the exit code 0, so that any remark fails the test.
  EXPECT_EQ(lint.out + lint.err, "");
}

}  // namespace
}  // namespace qs
